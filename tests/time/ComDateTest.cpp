/*
 * Exercises ComDate, a reference-counted date used through the KPDate interface, with plain Date
 * supplying many of the expected day numbers. A date starts with a count of zero, so the tests can
 * keep most dates on the stack, while those made with new or Clone end through Release. Operations
 * either change the date itself, write to an out date passed by pointer, or just answer a number.
 * Day number 0 stands for no date throughout, and day arithmetic wraps at 32 bits.
 */
#include <gtest/gtest.h>

#include <new>

#include "string/ComString.h"
#include "time/ComDate.h"
#include "time/TimeValue.h"

namespace {

constexpr std::uint32_t k5March2006 = 2453800;

// Takes any day number, also those such as 7 or 42 that lie before the calendar and have no month,
// day or year.
ComDate DateAt(std::uint32_t dayNumber) { return ComDate(Date::FromDayNumber(dayNumber)); }

// A date that counts its destructions, to see Release reach the destructor
// of a derived date that does not override the destructor slot.
class CountedDate : public ComDate {
public:
    // Static, because it is read after the object that raised it is gone.
    static int destroyed;

    explicit CountedDate(const Date& value) : ComDate(value) {}
    ~CountedDate() { ++destroyed; }
};

int CountedDate::destroyed = 0;

// A new date has count 0, and Release destroys it from 0 just as from 1, answering 0 both times.
// With three references the calls answer 2, 1 and 0, and the destructor may run only at the last.
// With 0 or 1 the inner loop is skipped and the single Release must destroy.
TEST(ComDateTest, ReleaseDestroysAtCountZeroOrOne) {
    for (std::uint32_t references : {0u, 1u, 3u}) {
        SCOPED_TRACE(references);
        CountedDate::destroyed = 0;
        KPDate* date = new CountedDate(Date(3, 5, 2006));
        for (std::uint32_t i = 0; i < references; ++i) {
            date->AddRef();
        }
        for (std::uint32_t remaining = references; remaining > 1; --remaining) {
            EXPECT_EQ(date->Release(), remaining - 1);
            EXPECT_EQ(CountedDate::destroyed, 0);
        }
        EXPECT_EQ(date->Release(), 0u);
        EXPECT_EQ(CountedDate::destroyed, 1);
    }
}

// Both ids must give the same pointer. Each successful query takes a reference, so after two of
// them AddRef answers 3. A refused id leaves the caller's pointer as it was, and a null out
// pointer is refused even for a known id. The references are not given back, since a Release down
// to zero would delete an object on the stack.
TEST(ComDateTest, QueryInterfaceAnswersKPUnknownAndKPDate) {
    ComDate date(Date(3, 5, 2006));
    for (InterfaceId id : {InterfaceId{kIdKPUnknown}, InterfaceId{kIdKPDate}}) {
        void* out = nullptr;
        EXPECT_TRUE(date.QueryInterface(id, &out));
        EXPECT_EQ(out, static_cast<KPDate*>(&date));
    }
    EXPECT_EQ(date.AddRef(), 3u);
    void* untouched = &date;
    EXPECT_FALSE(date.QueryInterface(0x089B7DC8, &untouched));
    EXPECT_EQ(untouched, &date);
    EXPECT_FALSE(date.QueryInterface(kIdKPDate, nullptr));
}

// The answer of Clone is the copy's own count, 1, so a single Release ends it. Moving the source
// on by a day must not show in the copy. With nowhere to put the copy the answer is 0.
TEST(ComDateTest, CloneHandsOutACopyWithOneReference) {
    ComDate date(Date(3, 5, 2006));
    KPDate* copy = nullptr;
    EXPECT_EQ(date.Clone(&copy), 1u);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, static_cast<KPDate*>(&date));
    EXPECT_EQ(copy->GetDayNumber(), k5March2006);
    date.NextDay();
    EXPECT_EQ(copy->GetDayNumber(), k5March2006);
    EXPECT_EQ(copy->Release(), 0u);
    EXPECT_EQ(date.Clone(nullptr), 0u);
}

// Every pair of a few day numbers, the extremes included: the six
// comparisons, Compare and IsBetween agree with the unsigned order.
TEST(ComDateTest, ComparisonsAgreeForEveryPair) {
    // The largest value would be -1 if read as signed and so sort before 0; it is here to catch a
    // signed comparison.
    const std::uint32_t days[] = {0, 1, 2415386, k5March2006, k5March2006 + 1, 0xFFFFFFFFu};
    for (std::uint32_t left : days) {
        for (std::uint32_t right : days) {
            SCOPED_TRACE(::testing::Message() << left << " vs " << right);
            ComDate a = DateAt(left);
            ComDate b = DateAt(right);
            const std::int32_t expected = left > right ? 1 : (left == right ? 0 : -1);
            EXPECT_EQ(a.Compare(&b), expected);
            EXPECT_EQ(a.IsBefore(&b), left < right);
            EXPECT_EQ(a.IsOnOrBefore(&b), left <= right);
            EXPECT_EQ(a.IsAfter(&b), left > right);
            EXPECT_EQ(a.IsOnOrAfter(&b), left >= right);
            EXPECT_EQ(a.IsSameDay(&b), left == right);
            EXPECT_EQ(a.IsOtherDay(&b), left != right);
            for (std::uint32_t probe : days) {
                ComDate c = DateAt(probe);
                // The two bounds may come in either order and both belong to the range: probe 1
                // lies between 1 and 2 as well as between 2 and 1.
                const bool between = (left <= probe && probe <= right) || (right <= probe && probe <= left);
                EXPECT_EQ(c.IsBetween(&a, &b), between) << probe;
            }
        }
    }
}

TEST(ComDateTest, ResultsGoToTheOutDateThroughAssign) {
    ComDate sunday(Date(3, 5, 2006));
    ComDate saturday(Date(3, 4, 2006));
    ComDate sameSunday(Date(3, 5, 2006));
    // Starts at a day that none of the calls below answers, so a result that was not written would
    // show.
    ComDate out = DateAt(7);
    EXPECT_EQ(saturday.Later(&sunday, &out), k5March2006);
    EXPECT_EQ(out.GetDayNumber(), k5March2006);
    EXPECT_EQ(sunday.Earlier(&saturday, &out), saturday.GetDayNumber());
    EXPECT_EQ(sunday.Later(&sameSunday, &out), k5March2006);
    EXPECT_EQ(sunday.Earlier(&sameSunday, &out), k5March2006);
    // Weekday 7 is Sunday. From Saturday 4 March the search goes back six days to 26 February;
    // from a Sunday it stays on that day.
    EXPECT_EQ(saturday.WeekdayOnOrBefore(7, &out), Date::DayNumberOf(2, 26, 2006));
    EXPECT_EQ(out.GetDayNumber(), Date::DayNumberOf(2, 26, 2006));
    EXPECT_EQ(sunday.WeekdayOnOrBefore(7, &out), k5March2006);
    EXPECT_EQ(out.Assign(&saturday), saturday.GetDayNumber());
    // Without an out date the answer is 0, although a later date exists.
    EXPECT_EQ(sunday.Later(&saturday, nullptr), 0u);
    // A missing other date reads as no date.
    EXPECT_EQ(sunday.Earlier(nullptr, &out), 0u);
    // The missing date counts as day number 0, which comes before 5 March 2006.
    EXPECT_EQ(sunday.Compare(nullptr), 1);
}

// The first group only calculates and must leave the date alone. The second group changes the date
// and hands back the same object: +1, -1, +10 and -3 leave it 7 days on.
TEST(ComDateTest, DayArithmetic) {
    ComDate date(Date(3, 5, 2006));
    ComDate other = DateAt(100);
    EXPECT_EQ(date.DayNumberMinus(5), k5March2006 - 5);
    EXPECT_EQ(date.DayNumberPlus(5), k5March2006 + 5);
    EXPECT_EQ(date.DaysAfter(&other), k5March2006 - 100);
    // The difference is unsigned, so an earlier date gives a value wrapped modulo 2^32 and not a
    // negative number.
    EXPECT_EQ(other.DaysAfter(&date), 100u - k5March2006);
    EXPECT_EQ(date.DayNumberSum(&other), k5March2006 + 100);
    EXPECT_EQ(date.GetDayNumber(), k5March2006);

    EXPECT_EQ(date.NextDay(), static_cast<KPDate*>(&date));
    EXPECT_EQ(date.GetDayNumber(), k5March2006 + 1);
    EXPECT_EQ(date.PreviousDay(), static_cast<KPDate*>(&date));
    EXPECT_EQ(date.AddDays(10), static_cast<KPDate*>(&date));
    EXPECT_EQ(date.SubtractDays(3), static_cast<KPDate*>(&date));
    EXPECT_EQ(date.GetDayNumber(), k5March2006 + 7);
    // The temporary date lives to the end of the full expression, so the pointer it hands out can
    // still be read here.
    EXPECT_EQ(DateAt(0).PreviousDay()->GetDayNumber(), 0xFFFFFFFFu);
}

TEST(ComDateTest, PostIncrementAndDecrementHandOutTheOldValue) {
    ComDate date(Date(3, 5, 2006));
    // The old value is built in this buffer, which needs the alignment of a ComDate because plain
    // bytes promise none. The object must be ended by hand before the buffer is used again,
    // without freeing the memory, which is on the stack.
    alignas(ComDate) unsigned char storage[sizeof(ComDate)];
    ComDate* old = date.PostIncrement(storage);
    EXPECT_EQ(static_cast<void*>(old), static_cast<void*>(storage));
    EXPECT_EQ(old->GetDayNumber(), k5March2006);
    EXPECT_EQ(date.GetDayNumber(), k5March2006 + 1);
    old->DestructorSlot(0);
    old = date.PostDecrement(storage);
    EXPECT_EQ(old->GetDayNumber(), k5March2006 + 1);
    EXPECT_EQ(date.GetDayNumber(), k5March2006);
    old->DestructorSlot(0);
}

TEST(ComDateTest, SettersAnswerTheNewDayNumber) {
    ComDate date = DateAt(1);
    EXPECT_EQ(date.SetDate(12, 25, 2006), Date::DayNumberOf(12, 25, 2006));
    EXPECT_EQ(date.SetFromMonthName("dec", 25, 2006), Date::DayNumberOf(12, 25, 2006));
    // 2006 has 365 days, so day 366 runs over into 1 January 2007.
    EXPECT_EQ(date.SetFromDayOfYear(366, 2006), Date::DayNumberOf(1, 1, 2007));
    EXPECT_EQ(date.SetDayNumber(42), 42u);
    EXPECT_EQ(date.DayNumber(), 42u);
    EXPECT_FALSE(date.IsInLeapYear());
    // An invalid date is not ignored: it clears the day number held before.
    EXPECT_EQ(date.SetDate(2, 30, 2006), 0u);
    EXPECT_FALSE(date.IsSet());

    const TimeValue noTime;
    // Set to a nonzero day before each call, so that the 0 answered cannot be the value already
    // held.
    date.SetDayNumber(42);
    EXPECT_EQ(date.SetFromTimeValue(&noTime), 0u);
    date.SetDayNumber(42);
    EXPECT_EQ(date.SetFromTimeValue(nullptr), 0u);
}

TEST(ComDateTest, ReadingsOfTheInterface) {
    ComDate date(Date(3, 5, 2000));
    EXPECT_EQ(date.Month(), 3u);
    EXPECT_EQ(date.DayOfMonth(), 5u);
    EXPECT_EQ(date.Year(), 2000u);
    EXPECT_EQ(date.YearOfCentury(), 0u);
    // 31 days of January, 29 of February in a leap year and 5 of March make 65; March itself
    // starts at day 61.
    EXPECT_EQ(date.DayOfYear(), 65u);
    EXPECT_EQ(date.DayOfWeek(), 7u);
    EXPECT_EQ(date.ThisMonthStartDayOfYear(), 61u);
    EXPECT_EQ(date.MonthStartDayOfYear(2), 32u);
    EXPECT_TRUE(date.IsInLeapYear());
    EXPECT_TRUE(date.IsSet());
    EXPECT_TRUE(date.IsValidDate(2, 29, 2000));
    EXPECT_EQ(date.DaysInYear(1900), 365u);
    EXPECT_EQ(date.DayNumberOf(1, 1, 2000), 2451545u);
    EXPECT_FALSE(date.IsLeapYear(1900));
}

TEST(ComDateTest, FormatToReplacesTheCallersText) {
    ComDate date(Date(3, 5, 2006));
    ComString text("older and longer text");
    date.FormatTo(&text, 9);
    EXPECT_STREQ(text.CStr(), "2006.3.5");
    EXPECT_EQ(text.Length(), 8u);
    // Nothing to compare: the call must simply return when there is no text to fill.
    date.FormatTo(nullptr, 9);
}

// The source holds one reference, so a copied count would make the next AddRef answer 2. An answer
// of 1 shows that each new date starts from zero. The casts to KPDate select construction from the
// interface instead of the copy constructor.
TEST(ComDateTest, BuiltFromAnotherDateWithCountZero) {
    ComDate source(Date(3, 5, 2006));
    source.AddRef();
    ComDate fromInterface(static_cast<KPDate&>(source));
    ComDate copy(source);
    EXPECT_EQ(fromInterface.GetDayNumber(), k5March2006);
    EXPECT_EQ(copy.GetDayNumber(), k5March2006);
    EXPECT_EQ(fromInterface.AddRef(), 1u);
    EXPECT_EQ(copy.AddRef(), 1u);
    EXPECT_EQ(Date(static_cast<KPDate&>(source)).DayNumber(), k5March2006);

    ComDate target = DateAt(1);
    // Assignment takes over the day but leaves the target's own count at 0.
    target = source;
    EXPECT_EQ(target.GetDayNumber(), k5March2006);
    EXPECT_EQ(target.AddRef(), 1u);
}

}  // namespace
