// Random operation sequences run against ComFile and against a plain
// in-memory model of a file: whatever the buffer capacities, every answer,
// count, position and length must be the model's, and so must the bytes on
// disk (read through a handle of the test's own) after every operation that
// flushes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "filesystem/ComFile.h"

namespace {

// Each seed is turned into a fixed list of steps, and the whole list is replayed once for each
// pair of buffer capacities. Both overloads of Apply carry out a step, one on ComFile and one on
// FileModel, and reduce the outcome to an Observation, so that a single comparison covers answer,
// count, position, length and bytes read. RunSequence keeps the two in step and stops at the first
// difference, because from there on their states no longer correspond. The model holds no buffer,
// so its bytes are what the disk must show once ComFile has flushed.
constexpr std::uint32_t kFailed = 0xFFFFFFFFu;
constexpr int kSequences = 1000;
constexpr int kOperationsPerSequence = 40;
// RunSequence reads the file through a second handle while ComFile still has it open, which
// Windows refuses unless the first open shares reading.
constexpr std::uint32_t kShareAll = FileShareRead | FileShareWrite;

// The file as the caller sees it: its bytes, whether it is open, how, and
// the caller's position.
class FileModel {
public:
    explicit FileModel(bool exists, std::string bytes) : exists_(exists), bytes_(std::move(bytes)) {}

    // Opening a file that is already open answers true and changes nothing: the first access mode
    // and the position stay, and even CreateAlways does not empty the file then.
    bool Open(std::uint32_t access, std::uint32_t creation) {
        if (open_) {
            return true;
        }
        // This test comes before any change, so a refused open leaves bytes, access and position
        // as they were.
        const bool refused = (creation == CreateNew && exists_) ||
                             ((creation == OpenExisting || creation == TruncateExisting) && !exists_);
        if (refused) {
            return false;
        }
        if (creation == CreateAlways || creation == TruncateExisting || !exists_) {
            bytes_.clear();
        }
        // Nothing sets exists_ back to false, so after the first successful open every later
        // CreateNew on a closed file is refused.
        exists_ = open_ = true;
        access_ = access;
        position_ = 0;
        return true;
    }
    // Only the open flag is dropped. The bytes outlive the close, as they do on disk, and a second
    // close answers false.
    bool Close() {
        const bool was = open_;
        open_ = false;
        return was;
    }
    std::uint32_t Position() const { return open_ ? position_ : kFailed; }
    std::uint32_t Length() const { return open_ ? static_cast<std::uint32_t>(bytes_.size()) : kFailed; }

    // A refused seek leaves the position alone: at position 5, offset -6 from origin 1 gives
    // target -1, the answer is kFailed and the position is still 5. A target beyond the end is
    // accepted and does not lengthen the file.
    std::uint32_t Seek(std::int32_t offset, std::uint32_t origin) {
        if (!open_) {
            return kFailed;
        }
        // The sum is made in 64 bits so that a target before the start shows up as negative and
        // does not wrap to a large unsigned position.
        std::int64_t base = 0;
        switch (origin) {
            case 0: base = 0; break;
            case 1: base = position_; break;
            case 2: base = static_cast<std::int64_t>(bytes_.size()); break;
            // An origin above 2 is not an error here: the answer is the current position, and the
            // offset is ignored.
            default: return position_;
        }
        const std::int64_t target = base + offset;
        if (target < 0) {
            return kFailed;
        }
        position_ = static_cast<std::uint32_t>(target);
        return position_;
    }
    bool Read(std::uint32_t* count, std::string* out) {
        if (!open_) {
            return false;
        }
        // This comes before the access check, so reading nothing succeeds even on a file opened
        // for writing only. Write checks in the opposite order.
        if (*count == 0) {
            return true;
        }
        if ((access_ & FileAccessRead) == 0) {
            *count = 0;
            return false;
        }
        // After a seek past the end the plain subtraction would wrap, so nothing is available then
        // and the read succeeds with count 0. With 100 bytes, position 90 and 20 asked for, 10 are
        // given and the position becomes 100.
        const std::size_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
        *count = static_cast<std::uint32_t>(std::min<std::size_t>(*count, available));
        *out = bytes_.substr(std::min<std::size_t>(position_, bytes_.size()), *count);
        position_ += *count;
        return true;
    }
    bool Write(const std::string& data, std::uint32_t* count) {
        if (!open_) {
            return false;
        }
        // An empty write to a file opened without write access fails too, since this check
        // precedes the one for empty data.
        if ((access_ & FileAccessWrite) == 0) {
            *count = 0;
            return false;
        }
        // Writing nothing does not extend a file that ends before the position.
        if (data.empty()) {
            return true;
        }
        // A write past the end fills the gap with zeros: 10 bytes, position 15 and 4 bytes of data
        // give a length of 19, with bytes 10 to 14 zero. The resize must precede the replace,
        // which throws when the position lies beyond the string.
        if (bytes_.size() < position_ + data.size()) {
            bytes_.resize(position_ + data.size(), '\0');
        }
        bytes_.replace(position_, data.size(), data);
        position_ += static_cast<std::uint32_t>(data.size());
        return true;
    }
    // The position moves to the new end whether the file was cut or extended, and a refused call
    // changes neither length nor position.
    bool SetLength(std::int32_t length) {
        if (!open_ || length < 0 || (access_ & FileAccessWrite) == 0) {
            return false;
        }
        bytes_.resize(static_cast<std::size_t>(length), '\0');
        position_ = static_cast<std::uint32_t>(length);
        return true;
    }
    bool Flush() const { return open_; }

    bool IsOpen() const { return open_; }
    const std::string& Bytes() const { return bytes_; }

private:
    bool exists_;
    std::string bytes_;
    bool open_ = false;
    std::uint32_t access_ = 0;
    std::uint32_t position_ = 0;
};

struct Capacities {
    std::int32_t read, write;
};

// The first entry is the reference run of the test, and the later ones are compared with its
// observations.
const Capacities kCapacities[] = {{0, 0}, {1, 1}, {4, 4}, {512, 512}, {2000000, 2000000}};
const std::int32_t kCapacityChoices[] = {0, 1, 2, 3, 4, 7, 16, 100, 512, -1, 2000000};

// RandomStep draws a number below kCount and casts it, so kCount must stay last and the values
// contiguous. Reordering them changes what each seed runs and the numbers that Describe prints.
enum class Operation {
    kOpen, kClose, kRead, kReadExact, kWrite, kWriteExact, kSeek, kSeekToBegin, kSeekToEnd,
    kSeekRelative, kSeekTo, kSetLength, kFlush, kSetBufferSizes, kCount
};

// One step of a sequence, drawn before it is run so that every capacity
// runs the very same steps.
struct Step {
    Operation operation;
    std::uint32_t access = 0, creation = 0;
    std::int32_t offset = 0;
    std::uint32_t origin = 0, count = 0;
    std::string data;
    std::int32_t readCapacity = 0, writeCapacity = 0;

    std::string Describe() const {
        std::ostringstream text;
        text << "operation " << static_cast<int>(operation) << " access " << access << " creation "
             << creation << " offset " << offset << " origin " << origin << " count " << count
             << " data " << data.size() << " capacities " << readCapacity << "," << writeCapacity;
        return text.str();
    }
};

struct Sequence {
    bool exists;
    std::string initial;
    std::vector<Step> steps;
};

std::string RandomBytes(std::mt19937& random, std::size_t count) {
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// Sizes that cross the buffer capacities: mostly small, now and then large.
std::uint32_t RandomSize(std::mt19937& random) {
    // Each range is equally likely and includes 0, so empty reads and writes turn up regularly;
    // the largest size is 2999.
    switch (random() % 4) {
        case 0: return random() % 4;
        case 1: return random() % 20;
        case 2: return random() % 600;
        default: return random() % 3000;
    }
}

// Every field is drawn whatever the operation is. Plain remainders of the mt19937 output are used
// because the standard fixes that generator's numbers but not those of its distributions, so a
// reported seed can be replayed with another library.
Step RandomStep(std::mt19937& random) {
    Step step;
    step.operation = static_cast<Operation>(random() % static_cast<unsigned>(Operation::kCount));
    const std::uint32_t creations[] = {CreateNew, CreateAlways, OpenExisting, OpenAlways,
                                       TruncateExisting};
    step.creation = creations[random() % 5];
    // Truncating opens ask for writing, as the system wants them to.
    const bool truncates = step.creation != OpenExisting && step.creation != OpenAlways;
    // CreateNew falls on the writing side as well. The two remaining modes draw 1, 2 or 3.
    step.access = truncates ? (FileAccessWrite | (random() % 2)) : 1 + random() % 3;
    // One draw in eight gives an origin from 3 to 7, which exercises the branch for unknown
    // origins.
    step.origin = random() % 8 == 0 ? 3 + random() % 5 : random() % 3;
    // The range is -3000 to 2999. SetLength adds 3000 to it, so the lengths asked for run from 0
    // to 5999 and are never negative.
    step.offset = static_cast<std::int32_t>(random() % 6000) - 3000;
    step.count = RandomSize(random);
    step.data = RandomBytes(random, RandomSize(random));
    step.readCapacity = kCapacityChoices[random() % std::size(kCapacityChoices)];
    step.writeCapacity = kCapacityChoices[random() % std::size(kCapacityChoices)];
    return step;
}

// A sequence has 42 steps: an open that creates the file if need be, 40 random ones and a close.
// The closing step makes sure that writes still held in a buffer are compared with the disk at the
// end.
Sequence RandomSequence(std::uint32_t seed) {
    std::mt19937 random(seed);
    Sequence sequence;
    sequence.exists = random() % 4 != 0;
    sequence.initial = sequence.exists ? RandomBytes(random, RandomSize(random)) : "";
    Step open;
    open.operation = Operation::kOpen;
    open.access = FileAccessRead | FileAccessWrite;
    open.creation = OpenAlways;
    sequence.steps.push_back(open);
    for (int i = 0; i < kOperationsPerSequence; ++i) {
        sequence.steps.push_back(RandomStep(random));
    }
    Step close;
    close.operation = Operation::kClose;
    sequence.steps.push_back(close);
    return sequence;
}

// What one step let the caller see.
struct Observation {
    // One field holds both yes-or-no answers and the positions that seeks return, so all
    // operations can be compared alike.
    std::uint32_t answer, count, position, length;
    std::string bytes;

    bool operator==(const Observation& other) const {
        return answer == other.answer && count == other.count && position == other.position &&
               length == other.length && bytes == other.bytes;
    }
};

// Only the number of bytes is printed, while equality looks at their content.
std::ostream& operator<<(std::ostream& out, const Observation& o) {
    return out << "answer " << o.answer << " count " << o.count << " position " << o.position
               << " length " << o.length << " bytes " << o.bytes.size();
}

// False means that written bytes may still be in the buffer, so the disk must not be compared yet.
// It judges the step alone, not its outcome; whether the file is open is checked in RunSequence.
bool Flushes(const Step& step) {
    switch (step.operation) {
        case Operation::kRead: case Operation::kReadExact:
            return step.count > 0;  // reading nothing goes nowhere near the system
        case Operation::kClose: case Operation::kFlush: case Operation::kSetLength: case Operation::kSeekToBegin:
        case Operation::kSeekToEnd: case Operation::kSeekRelative: case Operation::kSeekTo:
            return true;
        case Operation::kSeek:
            return step.origin < 3;
        default:
            return false;
    }
}

Observation Apply(ComFile& file, const Step& step) {
    // The count starts as the step's own, in both overloads, so operations that report no count
    // still compare equal.
    Observation seen{0, step.count, 0, 0, {}};
    switch (step.operation) {
        case Operation::kOpen: seen.answer = file.OpenFile(step.access, step.creation, kShareAll); break;
        case Operation::kClose: seen.answer = file.Close(); break;
        case Operation::kRead:
        case Operation::kReadExact: {
            std::string bytes(step.count, '\0');
            if (step.operation == Operation::kRead) {
                seen.answer = file.ReadSome(&bytes[0], &seen.count);
                // After a failed read the bytes are dropped, since the buffer's content means
                // nothing then; the count is still compared.
                bytes.resize(seen.answer ? seen.count : 0);
            } else {
                seen.answer = file.ReadFully(&bytes[0], step.count);
                bytes.resize(seen.answer ? step.count : 0);
            }
            seen.bytes = bytes;
            break;
        }
        case Operation::kWrite:
            seen.count = static_cast<std::uint32_t>(step.data.size());
            seen.answer = file.WriteSome(step.data.data(), &seen.count);
            break;
        case Operation::kWriteExact:
            seen.answer = file.WriteFully(step.data.data(), static_cast<std::uint32_t>(step.data.size()));
            break;
        case Operation::kSeek: seen.answer = file.Seek(step.offset, step.origin); break;
        case Operation::kSeekToBegin: seen.answer = file.SeekToBegin(); break;
        case Operation::kSeekToEnd: seen.answer = file.SeekToEnd(); break;
        case Operation::kSeekRelative: seen.answer = file.SeekRelative(step.offset); break;
        case Operation::kSeekTo: seen.answer = file.SeekTo(step.offset); break;
        case Operation::kSetLength: seen.answer = file.SetLength(step.offset + 3000); break;
        case Operation::kFlush: seen.answer = file.Flush(); break;
        case Operation::kSetBufferSizes:
            seen.answer = file.ChangeBufferSizes(step.readCapacity, step.writeCapacity);
            break;
        case Operation::kCount: break;
    }
    // Position and length are asked after every step, also on a closed file, where the model
    // answers kFailed. Buffered writes must already be counted in both.
    seen.position = file.GetPosition();
    seen.length = file.GetLength();
    return seen;
}

Observation Apply(FileModel& model, const Step& step) {
    Observation seen{0, step.count, 0, 0, {}};
    switch (step.operation) {
        case Operation::kOpen: seen.answer = model.Open(step.access, step.creation); break;
        case Operation::kClose: seen.answer = model.Close(); break;
        case Operation::kRead:
        case Operation::kReadExact: {
            std::string bytes;
            const bool read = model.Read(&seen.count, &bytes);
            if (step.operation == Operation::kRead) {
                seen.answer = read;
                seen.bytes = read ? bytes : "";
            } else {
                // An exact read that comes up short fails but still moves the position: with 10
                // bytes left and 20 asked for, the answer is 0, no bytes are shown and the
                // position is at the end.
                seen.answer = read && seen.count == step.count;
                seen.bytes = seen.answer ? bytes : "";
                // ReadFully reports no count, so the model's smaller one is replaced by the step's
                // before comparing.
                seen.count = step.count;
            }
            break;
        }
        case Operation::kWrite:
        case Operation::kWriteExact: {
            std::uint32_t count = static_cast<std::uint32_t>(step.data.size());
            const bool written = model.Write(step.data, &count);
            seen.answer = written && count == step.data.size();
            seen.count = step.operation == Operation::kWrite ? count : step.count;
            break;
        }
        case Operation::kSeek: seen.answer = model.Seek(step.offset, step.origin); break;
        case Operation::kSeekToBegin: seen.answer = model.Seek(0, 0); break;
        case Operation::kSeekToEnd: seen.answer = model.Seek(0, 2); break;
        case Operation::kSeekRelative: seen.answer = model.Seek(step.offset, 1); break;
        case Operation::kSeekTo: seen.answer = model.Seek(step.offset, 0); break;
        case Operation::kSetLength: seen.answer = model.SetLength(step.offset + 3000); break;
        case Operation::kFlush: seen.answer = model.Flush(); break;
        // Every capacity is expected to be accepted, -1 included, and on a closed file as well as
        // an open one.
        case Operation::kSetBufferSizes: seen.answer = true; break;
        case Operation::kCount: break;
    }
    seen.position = model.Position();
    seen.length = model.Length();
    return seen;
}

// Runs one sequence at one pair of starting capacities; answers the
// observations, and fails the test at the first divergence from the model.
std::vector<Observation> RunSequence(const Sequence& sequence, const std::string& path, Capacities capacities,
                             std::uint32_t seed) {
    // The path is shared by all runs, so the previous run's file has to go first, or a sequence
    // that starts without a file would find one. Failure is ignored because the file may not
    // exist.
    DeleteFileW(Wide(path).c_str());
    if (sequence.exists) {
        WriteFileBytes(path, sequence.initial);
    }
    FileModel model(sequence.exists, sequence.initial);
    ComFile file(path.c_str());
    file.ChangeBufferSizes(capacities.read, capacities.write);
    std::vector<Observation> observations;
    for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
        const Step& step = sequence.steps[i];
        const Observation seen = Apply(file, step);
        const Observation expected = Apply(model, step);
        observations.push_back(seen);
        const auto where = [&] {
            return "seed " + std::to_string(seed) + " capacities " + std::to_string(capacities.read) +
                   " step " + std::to_string(i) + ": " + step.Describe();
        };
        EXPECT_EQ(seen, expected) << where();
        // The differing observation has already been stored, so the returned list ends with it.
        if (!(seen == expected)) {
            return observations;
        }
        // After a close the model is no longer open, yet that is when the last buffered bytes must
        // have arrived, so this step is let through by name.
        if (Flushes(step) && (model.IsOpen() || step.operation == Operation::kClose)) {
            const std::string onDisk = ReadFileBytes(path);
            EXPECT_EQ(onDisk, model.Bytes()) << where();
            if (onDisk != model.Bytes()) {
                return observations;
            }
        }
    }
    return observations;
}

TEST(FileModel, RandomSequencesAgreeWithTheModelAtEveryBufferCapacity) {
    ScratchFolder folder;
    const std::string path = folder / "model.bin";
    for (std::uint32_t seed = 1; seed <= kSequences && !HasFailure(); ++seed) {
        const Sequence sequence = RandomSequence(seed);
        const std::vector<Observation> first = RunSequence(sequence, path, kCapacities[0], seed);
        for (const Capacities& capacities : kCapacities) {
            // The reference entry is recognised by its address and not run twice. After a failure
            // the remaining capacities are skipped, and the outer loop ends too, so the report
            // stays with one seed.
            if (&capacities != &kCapacities[0] && !HasFailure()) {
                EXPECT_EQ(RunSequence(sequence, path, capacities, seed), first) << "seed " << seed;
            }
        }
    }
}

}  // namespace
