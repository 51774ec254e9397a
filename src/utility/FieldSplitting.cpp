#include "utility/FieldSplitting.h"

#include "string/ComString.h"

namespace {

bool IsBlank(char character) {
    return character == ' ' || character == '\t';
}

bool IsSeparator(char character, char separator) {
    return separator == ' ' ? IsBlank(character) : character == separator;
}

const char* SkipBlanks(const char* position, const char* end) {
    while (position < end && IsBlank(*position)) {
        ++position;
    }
    return position;
}

const char* DropTrailingBlanks(const char* begin, const char* end) {
    while (end > begin && IsBlank(end[-1])) {
        --end;
    }
    return end;
}

void StoreField(const char* begin, const char* end, char separator, ComString& field) {
    if (separator != ' ') {
        end = DropTrailingBlanks(begin, end);
    }
    if (end - begin >= 2 && *begin == '"' && end[-1] == '"') {
        ++begin;
        --end;
    }
    field.Assign(begin, static_cast<std::uint32_t>(end - begin));
}

// Fills the fields array one field after another, refusing once it is full.
class FieldSink {
public:
    FieldSink(ComString* fields, std::uint32_t capacity) : fields_(fields), capacity_(capacity) {}

    bool Store(const char* begin, const char* end, char separator) {
        if (stored_ == capacity_) {
            return false;
        }
        StoreField(begin, end, separator, fields_[stored_++]);
        return true;
    }

    std::uint32_t Stored() const { return stored_; }

private:
    ComString* fields_;
    std::uint32_t capacity_;
    std::uint32_t stored_ = 0;
};

bool SplitTrimmed(const char* begin, const char* end, char separator, FieldSink& sink) {
    const char* fieldStart = begin;
    unsigned quotes = 0;
    for (const char* position = begin; position < end;) {
        // An odd count means an open quote: in "a,b",c the first comma follows one quote and
        // stays, the second follows two and ends the field.
        const bool endsField = IsSeparator(*position, separator) && quotes % 2 == 0;
        if (!endsField) {
            quotes += *position == '"' ? 1 : 0;
            ++position;
            continue;
        }
        if (!sink.Store(fieldStart, position, separator)) {
            return false;
        }
        // For a space this swallows the rest of the run; for a comma, a,,b still yields an empty
        // middle field.
        position = SkipBlanks(position + 1, end);
        fieldStart = position;
        quotes = 0;
    }
    // Nothing is stored after a final separator, so a, gives one field.
    return fieldStart == end || sink.Store(fieldStart, end, separator);
}

}  // namespace

bool SplitFields(const char* text, std::uint32_t length, char separator, ComString* fields,
                 std::uint32_t* count) {
    FieldSink sink(fields, *count);
    const char* begin = SkipBlanks(text, text + length);
    const char* end = DropTrailingBlanks(begin, text + length);
    const bool complete = SplitTrimmed(begin, end, separator, sink);
    *count = sink.Stored();
    return complete;
}
