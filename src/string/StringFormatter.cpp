#include "string/StringFormatter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "string/IntegerDigits.h"
#include "text/CharacterUnits.h"
#include "text/Utf8Sequence.h"

namespace {

constexpr std::size_t kOutputStackCapacity = 1024;
constexpr std::size_t kNumberStackCapacity = 64;
// The longest sequence a UTF-8 lead byte can announce.
constexpr std::uint32_t kLongestUtf8Char = 6;
constexpr int kPrecisionAbsent = -1;
// No double has more digits after the point than the smallest one, 2^-1074,
// nor more than 767 significant digits: at this precision the runtime's
// digits are exact and every further one is 0. The formatter writes those
// zeros itself, so the runtime is never asked for an unbounded precision.
constexpr int kExactFloatingPrecision = 1074;
// What a null text argument of %s prints, as the C runtimes do.
constexpr const char* kNullText = "(null)";

// Formats are made of short pieces and padding is mostly a few bytes:
// copying or filling those in place costs less than a call into the
// runtime's memcpy or memset. Both answer the end of what they wrote.
constexpr std::size_t kLongestInlineCopy = 16;

char* CopyBytes(char* destination, const char* source, std::size_t count) {
    if (count > kLongestInlineCopy) {
        std::memcpy(destination, source, count);
        return destination + count;
    }
    for (std::size_t index = 0; index < count; ++index) {
        destination[index] = source[index];
    }
    return destination + count;
}

char* FillBytes(char* destination, char c, std::size_t count) {
    if (count > kLongestInlineCopy) {
        std::memset(destination, c, count);
        return destination + count;
    }
    for (std::size_t index = 0; index < count; ++index) {
        destination[index] = c;
    }
    return destination + count;
}

// Replaces text with the result. A short result is copied in place as the
// pieces are: the string's own assignment always calls into the runtime's
// memcpy, which costs more than the copy itself. A string formatted again
// and again mostly keeps its length, and its resize is a call even then.
void ReplaceText(PooledString& text, const char* result, std::size_t length) {
    if (length > kLongestInlineCopy) {
        text.assign(result, length);
        return;
    }
    if (text.size() != length) {
        text.resize(length);
    }
    CopyBytes(&text[0], result, length);
}

// Bytes kept in a fixed array on the stack while they fit. A longer text
// moves to a pooled string on the heap, which then grows by doubling, so
// short results never touch the allocator. The string is made only when a
// text first outgrows the array: most formats never need it.
template <std::size_t kStackCapacity>
class StackFirstBuffer {
public:
    StackFirstBuffer() = default;
    StackFirstBuffer(const StackFirstBuffer&) = delete;
    StackFirstBuffer& operator=(const StackFirstBuffer&) = delete;

    const char* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    std::size_t Capacity() const { return capacity_; }

    // Room for capacity bytes in all; the bytes held so far are kept.
    char* Reserve(std::size_t capacity) {
        if (capacity > capacity_) {
            MoveToLargerStorage(capacity);
        }
        return data_;
    }

    // Adds count bytes to the text and answers where they go, for the
    // caller to fill in.
    char* Extend(std::size_t count) {
        char* room = RoomFor(count);
        size_ += count;
        return room;
    }

    void Append(const char* chars, std::size_t count) { CopyBytes(Extend(count), chars, count); }

    void AppendChar(char c) { *Extend(1) = c; }

private:
    // Where count more bytes go.
    char* RoomFor(std::size_t count) {
        if (count > capacity_ - size_) {
            GrowFor(count);
        }
        return data_ + size_;
    }

    // A total beyond what any string can hold is the string's own length
    // error, raised before the size could wrap.
    void GrowFor(std::size_t count) {
        if (count > Heap().max_size() - size_) {
            throw std::length_error("formatted text too long");
        }
        MoveToLargerStorage(size_ + count);
    }

    // Doubling keeps a long run of appends cheap. Past half a string's
    // limit the doubled size could not be had, while the text itself still
    // fits: the storage then grows to the limit.
    void MoveToLargerStorage(std::size_t capacity) {
        const bool onStack = data_ == stack_;
        PooledString& heap = Heap();
        const std::size_t limit = heap.max_size();
        const std::size_t grown = capacity_ <= limit / 2 ? capacity_ * 2 : limit;
        heap.resize(std::max(capacity, grown));
        if (onStack) {
            std::memcpy(&heap[0], stack_, size_);
        }
        data_ = &heap[0];
        capacity_ = heap.size();
    }

    PooledString& Heap() {
        if (!heap_.has_value()) {
            heap_.emplace();
        }
        return *heap_;
    }

    char stack_[kStackCapacity];
    std::optional<PooledString> heap_;
    char* data_ = stack_;
    std::size_t capacity_ = kStackCapacity;
    std::size_t size_ = 0;
};

enum class ArgumentSize : unsigned char { kInt, kShort, kLong, kLongLong };

// Every conversion starts from a fresh one: the byte-sized members come
// first, so that setting it up takes a few word stores.
struct Specification {
    bool leftJustify = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool zeroPad = false;
    bool alternate = false;
    ArgumentSize size = ArgumentSize::kInt;
    char conversion = '\0';
    int width = 0;  // 0: no padding
    int precision = kPrecisionAbsent;
};

// The text of one conversion and what is laid around it: the sign, then
// the prefix, zeros and text.
struct Field {
    const char* text = "";
    std::size_t length = 0;
    char sign = '\0';  // '\0': none
    // An alternate prefix, or the leading digits of a floating text whose
    // zeros past a double's exact digits are written here.
    std::string_view prefix;
    std::size_t zeros = 0;     // the digits an integer's precision adds, or floating zeros
    bool asciiOnly = false;    // digits: one byte per character, nothing to count
    bool spacePadOnly = false;  // infinities and NaN: padding zeros would read as digits
};

// Reads the variable arguments one at a time, in the order the format asks
// for them.
class ArgumentReader {
public:
    explicit ArgumentReader(va_list arguments) { va_copy(arguments_, arguments); }
    ~ArgumentReader() { va_end(arguments_); }
    ArgumentReader(const ArgumentReader&) = delete;
    ArgumentReader& operator=(const ArgumentReader&) = delete;

    int NextInt() { return va_arg(arguments_, int); }
    double NextDouble() { return va_arg(arguments_, double); }
    void* NextPointer() { return va_arg(arguments_, void*); }

    std::int64_t NextSigned(ArgumentSize size) {
        switch (size) {
        case ArgumentSize::kLongLong:
            return va_arg(arguments_, long long);
        case ArgumentSize::kShort:
            return static_cast<short>(va_arg(arguments_, int));
        default:
            return va_arg(arguments_, int);
        }
    }

    std::uint64_t NextUnsigned(ArgumentSize size) {
        switch (size) {
        case ArgumentSize::kLongLong:
            return va_arg(arguments_, unsigned long long);
        case ArgumentSize::kShort:
            return static_cast<unsigned short>(va_arg(arguments_, unsigned int));
        default:
            return va_arg(arguments_, unsigned int);
        }
    }

private:
    va_list arguments_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether value * 10 + digit is beyond INT_MAX. The bounds are constants,
// so a width or precision of a digit or two costs no division.
bool ExceedsIntWithDigit(int value, int digit) {
    constexpr int kLargestTenth = INT_MAX / 10;
    return value > kLargestTenth || (value == kLargestTenth && digit > INT_MAX % 10);
}

// Decimal digits as an int; a value too large for one stays at INT_MAX.
const char* ReadDecimal(const char* cursor, int& value) {
    value = 0;
    for (; IsDigit(*cursor); ++cursor) {
        const int digit = *cursor - '0';
        value = ExceedsIntWithDigit(value, digit) ? INT_MAX : value * 10 + digit;
    }
    return cursor;
}

char* AppendText(char* cursor, const char* text) {
    while (*text != '\0') {
        *cursor++ = *text++;
    }
    return cursor;
}

char* AppendDecimal(char* cursor, int value) {
    char digits[16];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0) {
        *cursor++ = digits[--count];
    }
    return cursor;
}

// %g drops trailing zeros from its digits unless the alternate flag is set.
bool KeepsTrailingZeros(const Specification& spec) {
    return spec.alternate || (spec.conversion != 'g' && spec.conversion != 'G');
}

// Zeros past a double's exact digits go inside its text: the digits up to
// the exponent (or all of them) become the prefix, the zeros follow them
// and the exponent, if any, stays the text. Kept out of line: inlined into
// the formatter's loop, this rare path slows the integer conversions.
[[gnu::noinline]] void AddZerosPastExactDigits(Field& field, std::size_t count) {
    const char* const end = field.text + field.length;
    const char* const exponent =
        std::find_if(field.text, end, [](char c) { return c == 'e' || c == 'E'; });
    field.prefix = std::string_view(field.text, static_cast<std::size_t>(exponent - field.text));
    field.zeros = count;
    field.text = exponent;
    field.length = static_cast<std::size_t>(end - exponent);
}

std::string_view AlternatePrefix(char conversion) {
    switch (conversion) {
    case 'x':
        return "0x";
    case 'X':
        return "0X";
    case 'o':
        return "0";
    default:
        return "";
    }
}

// A plus flag outranks a space flag.
char SignFor(const Specification& spec, bool negative) {
    if (negative) {
        return '-';
    }
    if (spec.plusSign) {
        return '+';
    }
    return spec.spaceSign ? ' ' : '\0';
}

std::size_t SignLength(const Field& field) { return field.sign != '\0' ? 1 : 0; }

// How many characters count lacks to reach a width or precision; an absent
// one (zero or negative) asks for none.
std::size_t Shortfall(int wanted, std::size_t count) {
    const std::size_t target = wanted > 0 ? static_cast<std::size_t>(wanted) : 0;
    return target > count ? target - count : 0;
}

std::size_t RenderedLength(int written) { return written < 0 ? 0 : static_cast<std::size_t>(written); }

// Bytes before the NUL, counting no further than limit (a few bytes: a
// loop in place is cheaper than a call into the runtime).
std::uint32_t BytesUpTo(const char* text, std::uint32_t limit) {
    std::uint32_t count = 0;
    while (count < limit && text[count] != '\0') {
        ++count;
    }
    return count;
}

// Bytes of the first characters UTF-8 characters of text, never past its NUL.
// Only a lead byte can begin a character of more than one byte, so the
// character rules are consulted there alone.
std::size_t LeadingCharBytes(const char* text, int characters) {
    std::size_t bytes = 0;
    for (int taken = 0; taken < characters && text[bytes] != '\0'; ++taken) {
        if (!IsUtf8Lead(static_cast<unsigned char>(text[bytes]))) {
            ++bytes;
            continue;
        }
        const std::uint32_t available = BytesUpTo(text + bytes, kLongestUtf8Char);
        bytes += std::min(CharLengthAt(text + bytes, available, EncodingUtf8), available);
    }
    return bytes;
}

class Formatter {
public:
    explicit Formatter(va_list arguments) : arguments_(arguments) {}

    void Run(const char* format);
    const char* Text() const { return output_.Data(); }
    std::size_t Length() const { return output_.Size(); }

private:
    const char* FormatSpecification(const char* cursor);
    const char* ReadFlags(const char* cursor, Specification& spec);
    const char* ReadCount(const char* cursor, bool& present, int& value);
    const char* ReadWidth(const char* cursor, Specification& spec);
    const char* ReadPrecision(const char* cursor, Specification& spec);
    const char* ReadSize(const char* cursor, Specification& spec);
    bool FormatConversion(const Specification& spec);

    Field IntegerField(const Specification& spec, std::uint64_t magnitude);
    Field SignedIntegerField(const Specification& spec);
    Field UnsignedIntegerField(const Specification& spec);
    Field FloatingField(const Specification& spec);
    Field CharacterField();
    Field TextField(const Specification& spec);
    Field PointerField();
    void StoreBytesWritten();

    void EmitField(const Specification& spec, const Field& field);
    void LayOutField(const Specification& spec, const Field& field, std::size_t pad);

    ArgumentReader arguments_;
    StackFirstBuffer<kOutputStackCapacity> output_;
    StackFirstBuffer<kNumberStackCapacity> number_;
    char character_ = '\0';  // the field text of %c
};

// Ordinary text is copied a run at a time, up to the next % or the end.
// A conversion at the start or right after another leaves no run to copy.
void Formatter::Run(const char* format) {
    const char* cursor = format;
    while (*cursor != '\0') {
        const char* runEnd = cursor;
        while (*runEnd != '\0' && *runEnd != '%') {
            ++runEnd;
        }
        if (runEnd != cursor) {
            output_.Append(cursor, static_cast<std::size_t>(runEnd - cursor));
        }
        cursor = *runEnd == '%' ? FormatSpecification(runEnd + 1) : runEnd;
    }
}

// Formats the conversion after a % and answers where the format goes on.
// A letter that names no conversion is read again as ordinary text.
const char* Formatter::FormatSpecification(const char* cursor) {
    Specification spec;
    cursor = ReadFlags(cursor, spec);
    if (*cursor == '%') {
        output_.AppendChar('%');
        return cursor + 1;
    }
    cursor = ReadWidth(cursor, spec);
    cursor = ReadPrecision(cursor, spec);
    cursor = ReadSize(cursor, spec);
    if (*cursor == '\0') {
        return cursor;  // the format ended inside the conversion
    }
    spec.conversion = *cursor;
    return FormatConversion(spec) ? cursor + 1 : cursor;
}

const char* Formatter::ReadFlags(const char* cursor, Specification& spec) {
    for (;; ++cursor) {
        switch (*cursor) {
        case '-':
            spec.leftJustify = true;
            break;
        case '+':
            spec.plusSign = true;
            break;
        case ' ':
            spec.spaceSign = true;
            break;
        case '0':
            spec.zeroPad = true;
            break;
        case '#':
            spec.alternate = true;
            break;
        default:
            // Left-justified fields are padded on the right, with spaces.
            spec.zeroPad = spec.zeroPad && !spec.leftJustify;
            return cursor;
        }
    }
}

// A * takes the next int argument; digits are read as they stand.
const char* Formatter::ReadCount(const char* cursor, bool& present, int& value) {
    present = true;
    if (*cursor == '*') {
        value = arguments_.NextInt();
        return cursor + 1;
    }
    if (IsDigit(*cursor)) {
        return ReadDecimal(cursor, value);
    }
    present = false;
    return cursor;
}

const char* Formatter::ReadWidth(const char* cursor, Specification& spec) {
    bool present = false;
    int value = 0;
    cursor = ReadCount(cursor, present, value);
    spec.width = present && value > 0 ? value : 0;
    return cursor;
}

// A period followed by neither * nor digits, or a negative value, leaves
// the precision absent rather than zero.
const char* Formatter::ReadPrecision(const char* cursor, Specification& spec) {
    if (*cursor != '.') {
        return cursor;
    }
    bool present = false;
    int value = 0;
    cursor = ReadCount(cursor + 1, present, value);
    spec.precision = present && value >= 0 ? value : kPrecisionAbsent;
    return cursor;
}

// An I that does not begin I64 is left to be the conversion letter.
const char* Formatter::ReadSize(const char* cursor, Specification& spec) {
    if (cursor[0] == 'I' && cursor[1] == '6' && cursor[2] == '4') {
        spec.size = ArgumentSize::kLongLong;
        return cursor + 3;
    }
    if (cursor[0] == 'l' && cursor[1] == 'l') {
        spec.size = ArgumentSize::kLongLong;
        return cursor + 2;
    }
    if (*cursor == 'h') {
        spec.size = ArgumentSize::kShort;
        return cursor + 1;
    }
    if (*cursor == 'l') {
        spec.size = ArgumentSize::kLong;
        return cursor + 1;
    }
    return cursor;
}

// Answers false when the letter names no conversion: the field is empty.
bool Formatter::FormatConversion(const Specification& spec) {
    switch (spec.conversion) {
    case 'd':
    case 'i':
        EmitField(spec, SignedIntegerField(spec));
        return true;
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        EmitField(spec, UnsignedIntegerField(spec));
        return true;
    case 'e':
    case 'f':
    case 'g':
    case 'E':
    case 'G':
        EmitField(spec, FloatingField(spec));
        return true;
    case 'c':
        EmitField(spec, CharacterField());
        return true;
    case 's':
        EmitField(spec, TextField(spec));
        return true;
    case 'p':
        EmitField(spec, PointerField());
        return true;
    case 'n':
        StoreBytesWritten();
        return true;
    default:
        EmitField(spec, Field{});
        return false;
    }
}

// The digits of the magnitude are the library's own, byte for byte what
// the runtime's sprintf writes for them; sign, prefix and padding are laid
// around them here. Inline: it lies on the path of every integer
// conversion, where a call would cost more than the work around the digits.
inline Field Formatter::IntegerField(const Specification& spec, std::uint64_t magnitude) {
    static_assert(kLongestIntegerDigits <= kNumberStackCapacity, "digits fit the number buffer");
    char* const end = number_.Reserve(kNumberStackCapacity) + kLongestIntegerDigits;
    const char* const digits = WriteIntegerDigits(end, magnitude, spec.conversion);
    Field field;
    field.text = digits;
    field.length = static_cast<std::size_t>(end - digits);
    field.asciiOnly = true;
    field.zeros = Shortfall(spec.precision, field.length);
    return field;
}

Field Formatter::SignedIntegerField(const Specification& spec) {
    const std::int64_t value = arguments_.NextSigned(spec.size);
    const bool negative = value < 0;
    // Negated as unsigned, so the most negative value has a magnitude too.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    Field field = IntegerField(spec, magnitude);
    field.sign = SignFor(spec, negative);
    return field;
}

Field Formatter::UnsignedIntegerField(const Specification& spec) {
    Field field = IntegerField(spec, arguments_.NextUnsigned(spec.size));
    if (spec.alternate) {
        field.prefix = AlternatePrefix(spec.conversion);
    }
    return field;
}

// The runtime renders the magnitude from a format of #, the precision and
// the conversion letter. A negative zero is marked negative like any value
// below zero, so that its sign stands where C puts it: before padding zeros,
// in place of a plus or space sign. A NaN keeps the runtime's rendering,
// which shows no sign.
Field Formatter::FloatingField(const Specification& spec) {
    double value = arguments_.NextDouble();
    const bool negative = std::signbit(value) && !std::isnan(value);
    if (negative) {
        value = -value;
    }

    const bool pastExactDigits = spec.precision > kExactFloatingPrecision;
    char reduced[24];
    char* end = AppendText(reduced, spec.alternate ? "%#" : "%");
    if (spec.precision != kPrecisionAbsent) {
        *end++ = '.';
        end = AppendDecimal(end, pastExactDigits ? kExactFloatingPrecision : spec.precision);
    }
    *end++ = spec.conversion;
    *end = '\0';

    std::size_t capacity = number_.Capacity();
    int written = std::snprintf(number_.Reserve(capacity), capacity, reduced, value);
    if (written >= 0 && static_cast<std::size_t>(written) >= capacity) {
        while (capacity <= static_cast<std::size_t>(written)) {
            capacity *= 2;
        }
        written = std::snprintf(number_.Reserve(capacity), capacity, reduced, value);
    }
    Field field;
    field.text = number_.Data();
    field.length = RenderedLength(written);
    field.sign = SignFor(spec, negative);
    field.spacePadOnly = !std::isfinite(value);
    if (pastExactDigits && !field.spacePadOnly && KeepsTrailingZeros(spec)) {
        AddZerosPastExactDigits(field,
                                static_cast<std::size_t>(spec.precision - kExactFloatingPrecision));
    }
    return field;
}

Field Formatter::CharacterField() {
    character_ = static_cast<char>(arguments_.NextInt());
    Field field;
    field.text = &character_;
    field.length = 1;
    return field;
}

// A precision takes that many UTF-8 characters from the start of the text.
Field Formatter::TextField(const Specification& spec) {
    const char* text = static_cast<const char*>(arguments_.NextPointer());
    if (text == nullptr) {
        text = kNullText;
    }
    Field field;
    field.text = text;
    field.length = spec.precision == kPrecisionAbsent ? std::strlen(text)
                                                      : LeadingCharBytes(text, spec.precision);
    return field;
}

Field Formatter::PointerField() {
    char* digits = number_.Reserve(kNumberStackCapacity);
    const int written = std::sprintf(digits, "%p", arguments_.NextPointer());
    Field field;
    field.text = digits;
    field.length = RenderedLength(written);
    field.asciiOnly = true;
    return field;
}

void Formatter::StoreBytesWritten() {
    int* target = static_cast<int*>(arguments_.NextPointer());
    if (target != nullptr) {
        *target = static_cast<int>(output_.Size());
    }
}

// Widths and precisions count UTF-8 characters. Only a width needs the
// characters of a text counted, and digits are one byte each. Most fields
// have nothing laid around them and are copied as they stand, in line; the
// others are laid out apart, so that the common path stays small.
inline void Formatter::EmitField(const Specification& spec, const Field& field) {
    const bool countsChars = spec.width > 0 && !field.asciiOnly;
    const std::size_t chars =
        countsChars ? CountChars(field.text, static_cast<std::uint32_t>(field.length), EncodingUtf8)
                    : field.length;
    const std::size_t laidAround = SignLength(field) + field.prefix.size() + field.zeros;
    const std::size_t pad = Shortfall(spec.width, chars + laidAround);
    if (pad + laidAround == 0) {
        output_.Append(field.text, field.length);
        return;
    }
    LayOutField(spec, field, pad);
}

// The whole field is written in one piece of the output. Zero padding goes
// after the sign and before the prefix; left-justified fields pad on the
// right.
void Formatter::LayOutField(const Specification& spec, const Field& field, std::size_t pad) {
    const bool zeroPad = spec.zeroPad && !field.spacePadOnly;
    const std::size_t signLength = SignLength(field);
    const std::size_t leadingPad = spec.leftJustify ? 0 : pad;
    char* cursor =
        output_.Extend(pad + signLength + field.prefix.size() + field.zeros + field.length);
    if (!zeroPad) {
        cursor = FillBytes(cursor, ' ', leadingPad);
    }
    if (signLength != 0) {
        *cursor++ = field.sign;
    }
    if (zeroPad) {
        cursor = FillBytes(cursor, '0', leadingPad);
    }
    cursor = CopyBytes(cursor, field.prefix.data(), field.prefix.size());
    cursor = FillBytes(cursor, '0', field.zeros);
    cursor = CopyBytes(cursor, field.text, field.length);
    FillBytes(cursor, ' ', pad - leadingPad);
}

}  // namespace

void FormatText(PooledString& output, const char* format, va_list arguments) {
    if (format == nullptr) {
        output.clear();
        return;
    }
    Formatter formatter(arguments);
    formatter.Run(format);
    ReplaceText(output, formatter.Text(), formatter.Length());
}
