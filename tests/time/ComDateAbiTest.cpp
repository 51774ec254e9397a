// The date component's tables as a host compiled elsewhere sees them: every
// call goes through a raw slot index, with no header of the library in
// sight.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "ComDateAbiSupport.h"

namespace {

using u32 = std::uint32_t;

// Calls a virtual function by its position in the table. The function type is built from the
// result type named by the caller and the argument types deduced from the call, so both must match
// the real slot exactly. That is why the tests write u32{2} and not 2. With thiscall the called
// function takes its own arguments off the stack, so a wrong count or size would damage the
// caller's stack.
template <class Result, class... Args>
Result CallSlot(void* object, int slot, Args... args) {
    using Function = Result(__attribute__((thiscall)) *)(void*, Args...);
    // The first word of the object is the pointer to its table, so the pointer passed in must be
    // the one that belongs to the slot numbers used.
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Function>(table[slot])(object, args...);
}

// KPDate slots.
enum : int {
    // The values are positions in the table, so adding, removing or reordering virtual functions
    // in the interface breaks the hosts that rely on them.
    kQueryInterface = 0,
    kAddRef = 1,
    kRelease = 2,
    kSetFromMonthName = 3,
    kSetDayNumber = 4,
    kSetFromTimeValue = 5,
    kSetDate = 6,
    kSetFromDayOfYear = 7,
    kAssign = 8,
    kClone = 9,
    kIsBetween = 10,
    kCompare = 11,
    kDayOfWeek = 12,
    kYear = 13,
    kDayOfYear = 14,
    kDayOfMonth = 15,
    kMonthStartDayOfYear = 16,
    kThisMonthStartDayOfYear = 17,
    kDayNumber = 18,
    kIsSet = 19,
    kIsInLeapYear = 20,
    kLater = 21,
    kEarlier = 22,
    kMonth = 23,
    kWeekdayOnOrBefore = 24,
    kYearOfCentury = 25,
    kGetDayNumber = 26,
    kIsBefore = 27,
    kIsOnOrBefore = 28,
    kIsAfter = 29,
    kIsOnOrAfter = 30,
    kIsSameDay = 31,
    kIsOtherDay = 32,
    kDayNumberMinus = 33,
    kDaysAfter = 34,
    kDayNumberPlus = 35,
    kDayNumberSum = 36,
    kNextDay = 37,
    kPreviousDay = 38,
    kAddDays = 39,
    kSubtractDays = 40,
    kFormatTo = 41,
    kIsValidDate = 42,
    kDaysInYear = 43,
    kDayNumberOf = 44,
    kIsLeapYear = 45,
};

// Date-side slots.
enum : int {
    // These count from 0 again in a different table. Slot 2 is kFormat here but kRelease on the
    // KPDate side, so they may be used only with a pointer from DateSideOf or with a Date built in
    // storage.
    kReservedSlot0 = 0,
    kReservedSlot1 = 1,
    kFormat = 2,
    kDestructor = 3,
    kPostIncrement = 4,
    kPostDecrement = 5,
};

// KPString slots used here.
enum : int {
    kStringRelease = 2,
    kStringCStr = 5,
};

constexpr u32 kIdKPUnknown = 1;
constexpr u32 kIdKPDate = 0x43378255;
// The tests lean on this being day 64 of a year that is not a leap year. 25 December is day 359 of
// that year, 295 days later, which gives 2454095.
constexpr u32 k5March2006 = 2453800;  // a Sunday
constexpr u32 k4March2006 = k5March2006 - 1;
constexpr u32 k25December2006 = 2454095;

u32 DayNumberOf(void* date) { return CallSlot<u32>(date, kGetDayNumber); }

class ComDateAbiTest : public ::testing::Test {
protected:
    // The first AddRef must answer 1, which shows that the objects really start without a
    // reference.
    void SetUp() override {
        date_ = NewComDate(k5March2006);
        other_ = NewComDate(k4March2006);
        // Day number 0 means that no date is set. This object receives results, so a slot that
        // fails to write leaves a number the test does not expect.
        out_ = NewComDate(0);
        for (void* date : {date_, other_, out_}) {
            ASSERT_EQ(CallSlot<u32>(date, kAddRef), 1u);
        }
    }
    // The last Release must answer 0, so a test that adds references has to give them back before
    // it ends.
    void TearDown() override {
        for (void* date : {date_, other_, out_}) {
            EXPECT_EQ(CallSlot<u32>(date, kRelease), 0u);
        }
    }

    void* date_ = nullptr;
    void* other_ = nullptr;
    void* out_ = nullptr;
};

TEST_F(ComDateAbiTest, ReadingSlots) {
    // The day of the year is 31 + 28 + 5 = 64, and March starts on day 31 + 28 + 1 = 60. Sunday
    // counts as weekday 7.
    const struct {
        int slot;
        u32 value;
    } cases[] = {
        {kDayOfWeek, 7},  {kYear, 2006},     {kDayOfYear, 64},           {kDayOfMonth, 5},
        {kMonth, 3},      {kYearOfCentury, 6}, {kThisMonthStartDayOfYear, 60},
        {kDayNumber, k5March2006},           {kGetDayNumber, k5March2006},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CallSlot<u32>(date_, c.slot), c.value) << "slot " << c.slot;
    }
    EXPECT_TRUE(CallSlot<bool>(date_, kIsSet));
    EXPECT_FALSE(CallSlot<bool>(date_, kIsInLeapYear));
    EXPECT_FALSE(CallSlot<bool>(out_, kIsSet));
}

TEST_F(ComDateAbiTest, SlotsWithOneNumber) {
    // December starts on day 335 in a year of 365 days, and month 13 gives 0 because there is no
    // such month. The year 1900 has 365 days since it divides by 100 but not by 400.
    const struct {
        int slot;
        u32 argument;
        u32 value;
    } cases[] = {
        {kMonthStartDayOfYear, 12, 335}, {kMonthStartDayOfYear, 13, 0},
        {kDayNumberMinus, 5, k5March2006 - 5}, {kDayNumberPlus, 5, k5March2006 + 5},
        {kDaysInYear, 2000, 366},        {kDaysInYear, 1900, 365},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CallSlot<u32>(date_, c.slot, c.argument), c.value) << "slot " << c.slot;
    }
    EXPECT_TRUE(CallSlot<bool>(date_, kIsLeapYear, u32{2000}));
    EXPECT_FALSE(CallSlot<bool>(date_, kIsLeapYear, u32{1900}));
    // The slots above return a number and leave the date itself as it was.
    EXPECT_EQ(DayNumberOf(date_), k5March2006);
}

TEST_F(ComDateAbiTest, SlotsWithADate) {
    // The arguments go month, day, year, and the answer does not depend on the date held by the
    // object.
    EXPECT_EQ(CallSlot<u32>(date_, kDayNumberOf, u32{2}, u32{29}, u32{2000}), 2451604u);
    EXPECT_TRUE(CallSlot<bool>(date_, kIsValidDate, u32{2}, u32{29}, u32{2000}));
    EXPECT_FALSE(CallSlot<bool>(date_, kIsValidDate, u32{2}, u32{29}, u32{1900}));
    EXPECT_EQ(DayNumberOf(date_), k5March2006);

    EXPECT_EQ(CallSlot<u32>(out_, kSetDate, u32{12}, u32{25}, u32{2006}), k25December2006);
    EXPECT_EQ(DayNumberOf(out_), k25December2006);
    // The year 2006 has 365 days, so day 366 runs over into 1 January 2007: 2453800 - 64 + 366 =
    // 2454102.
    EXPECT_EQ(CallSlot<u32>(out_, kSetFromDayOfYear, u32{366}, u32{2006}), 2454102u);
    EXPECT_EQ(CallSlot<u32>(out_, kSetFromMonthName, "dec", u32{25}, u32{2006}), k25December2006);
    EXPECT_EQ(CallSlot<u32>(out_, kSetDayNumber, u32{77}), 77u);
    EXPECT_EQ(DayNumberOf(out_), 77u);
    // The time value is passed by its address, and a value of 0 clears the date to day number 0.
    const u32 noTime = 0;
    EXPECT_EQ(CallSlot<u32>(out_, kSetFromTimeValue, &noTime), 0u);
    EXPECT_EQ(DayNumberOf(out_), 0u);
}

// Each successful query adds a reference, so the count goes from 1 to 3 and the AddRef below makes
// it 4. The three releases bring it back to the 1 that TearDown expects.
TEST_F(ComDateAbiTest, QueryInterfaceAndCounts) {
    void* found = nullptr;
    EXPECT_TRUE(CallSlot<bool>(date_, kQueryInterface, kIdKPUnknown, &found));
    EXPECT_EQ(found, date_);
    EXPECT_TRUE(CallSlot<bool>(date_, kQueryInterface, kIdKPDate, &found));
    EXPECT_EQ(found, date_);
    // The pointer starts with a known address that is not null, so the test can tell an untouched
    // result from one that was set to null.
    void* untouched = &found;
    EXPECT_FALSE(CallSlot<bool>(date_, kQueryInterface, u32{0x089B7DC8}, &untouched));
    EXPECT_EQ(untouched, &found);
    EXPECT_EQ(CallSlot<u32>(date_, kAddRef), 4u);
    EXPECT_EQ(CallSlot<u32>(date_, kRelease), 3u);
    EXPECT_EQ(CallSlot<u32>(date_, kRelease), 2u);
    EXPECT_EQ(CallSlot<u32>(date_, kRelease), 1u);
}

TEST_F(ComDateAbiTest, SlotsWithOtherDates) {
    EXPECT_EQ(CallSlot<std::int32_t>(date_, kCompare, other_), 1);
    EXPECT_EQ(CallSlot<std::int32_t>(other_, kCompare, date_), -1);
    EXPECT_EQ(CallSlot<std::int32_t>(date_, kCompare, date_), 0);
    const struct {
        int slot;
        bool laterAgainstEarlier;
        bool againstItself;
    } comparisons[] = {
        {kIsBefore, false, false},   {kIsOnOrBefore, false, true}, {kIsAfter, true, false},
        {kIsOnOrAfter, true, true},  {kIsSameDay, false, true},    {kIsOtherDay, true, false},
    };
    for (const auto& c : comparisons) {
        EXPECT_EQ(CallSlot<bool>(date_, c.slot, other_), c.laterAgainstEarlier) << "slot " << c.slot;
        EXPECT_EQ(CallSlot<bool>(date_, c.slot, date_), c.againstItself) << "slot " << c.slot;
    }
    // Both ends belong to the range, and the bounds may come with the later date first.
    EXPECT_TRUE(CallSlot<bool>(date_, kIsBetween, date_, other_));
    EXPECT_TRUE(CallSlot<bool>(other_, kIsBetween, date_, other_));
    EXPECT_FALSE(CallSlot<bool>(out_, kIsBetween, other_, date_));
    EXPECT_EQ(CallSlot<u32>(date_, kDaysAfter, other_), 1u);
    // The difference is unsigned, so one day before comes out as -1 wrapped round to 0xFFFFFFFF.
    EXPECT_EQ(CallSlot<u32>(other_, kDaysAfter, date_), 0xFFFFFFFFu);
    EXPECT_EQ(CallSlot<u32>(date_, kDayNumberSum, other_), k5March2006 + k4March2006);
    EXPECT_EQ(CallSlot<u32>(out_, kAssign, other_), k4March2006);
    EXPECT_EQ(DayNumberOf(out_), k4March2006);
}

TEST_F(ComDateAbiTest, SlotsThatGiveOutADate) {
    // The result comes back twice, as the returned day number and in the date passed last. The
    // first call has the later date as its argument and the second has the earlier one there, so a
    // slot that just copied the object it was called on would fail.
    EXPECT_EQ(CallSlot<u32>(other_, kLater, date_, out_), k5March2006);
    EXPECT_EQ(DayNumberOf(out_), k5March2006);
    EXPECT_EQ(CallSlot<u32>(date_, kEarlier, other_, out_), k4March2006);
    EXPECT_EQ(DayNumberOf(out_), k4March2006);
    // From a Saturday, the Sunday on or before it is six days back.
    EXPECT_EQ(CallSlot<u32>(other_, kWeekdayOnOrBefore, u32{7}, out_), k4March2006 - 6);
    EXPECT_EQ(CallSlot<u32>(date_, kWeekdayOnOrBefore, u32{7}, out_), k5March2006);

    // The copy arrives with one reference already counted, so it needs no AddRef, and the single
    // Release below ends it.
    void* copy = nullptr;
    EXPECT_EQ(CallSlot<u32>(date_, kClone, &copy), 1u);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, date_);
    EXPECT_EQ(DayNumberOf(copy), k5March2006);
    EXPECT_EQ(CallSlot<u32>(copy, kRelease), 0u);
}

TEST_F(ComDateAbiTest, SlotsThatMoveTheDate) {
    // These slots change the date in place and return the same KPDate pointer, not the Date side
    // of the object, so a host can chain calls on the result.
    EXPECT_EQ(CallSlot<void*>(date_, kNextDay), date_);
    EXPECT_EQ(DayNumberOf(date_), k5March2006 + 1);
    EXPECT_EQ(CallSlot<void*>(date_, kPreviousDay), date_);
    EXPECT_EQ(DayNumberOf(date_), k5March2006);
    EXPECT_EQ(CallSlot<void*>(date_, kAddDays, u32{10}), date_);
    EXPECT_EQ(DayNumberOf(date_), k5March2006 + 10);
    EXPECT_EQ(CallSlot<void*>(date_, kSubtractDays, u32{10}), date_);
    EXPECT_EQ(DayNumberOf(date_), k5March2006);
}

TEST_F(ComDateAbiTest, FormatToFillsTheString) {
    void* text = NewComString();
    CallSlot<void>(date_, kFormatTo, text, std::int32_t{9});
    EXPECT_STREQ(CallSlot<const char*>(text, kStringCStr), "2006.3.5");
    // The second call uses the same string and must replace the text, not add to it. Neither style
    // pads the month or day with a zero.
    CallSlot<void>(date_, kFormatTo, text, std::int32_t{-1});
    EXPECT_STREQ(CallSlot<const char*>(text, kStringCStr), "3/5/2006");
    EXPECT_EQ(CallSlot<u32>(text, kStringRelease), 0u);
}

TEST_F(ComDateAbiTest, DateSideSlots) {
    // This is another address within the same object, so changes made through it show up when the
    // day number is read through date_.
    void* dateSide = DateSideOf(date_);
    // The reserved slots have no result to check. The calls show that the slots can be entered
    // with two arguments and return properly.
    CallSlot<void>(dateSide, kReservedSlot0, u32{1}, u32{2});
    CallSlot<void>(dateSide, kReservedSlot1, u32{3}, u32{4});

    void* text = NewComString();
    CallSlot<void>(dateSide, kFormat, text, std::int32_t{15});
    EXPECT_STREQ(CallSlot<const char*>(text, kStringCStr), "2006/3/5");
    EXPECT_EQ(CallSlot<u32>(text, kStringRelease), 0u);

    // The old value comes back in storage the caller provides, the way a
    // member function returns an object to the host's compiler. A date
    // starts with its table and then its day number.
    alignas(8) unsigned char storage[64];
    // The address of the result goes in as a hidden first argument after the object, and the
    // function returns that same address.
    EXPECT_EQ(CallSlot<void*>(dateSide, kPostIncrement, static_cast<void*>(storage)),
              static_cast<void*>(storage));
    u32 oldDay = 0;
    // The day number is copied out as bytes from just past the table pointer, because the storage
    // is a plain byte array and this file knows no Date type.
    std::memcpy(&oldDay, storage + sizeof(void*), sizeof oldDay);
    EXPECT_EQ(oldDay, k5March2006);
    EXPECT_EQ(DayNumberOf(date_), k5March2006 + 1);
    // A real Date now lives in the storage and has to be destroyed before the next one is built
    // there. Flag 0 runs the destructor without freeing, since the memory is on the stack.
    CallSlot<void*>(storage, kDestructor, 0u);

    EXPECT_EQ(CallSlot<void*>(dateSide, kPostDecrement, static_cast<void*>(storage)),
              static_cast<void*>(storage));
    std::memcpy(&oldDay, storage + sizeof(void*), sizeof oldDay);
    // The value before the decrement is the one the increment left, so the date ends where it
    // started.
    EXPECT_EQ(oldDay, k5March2006 + 1);
    EXPECT_EQ(DayNumberOf(date_), k5March2006);
    CallSlot<void*>(storage, kDestructor, 0u);
}

// Stands outside the fixture because the object is gone after this call and TearDown could not
// release it. Flag 1 destroys the object and frees its memory without going through the reference
// count. The returned address is compared as a value and must not be used to reach the object.
TEST(ComDateAbiDestructor, DestructorSlotWithTheFreeFlag) {
    void* dateSide = DateSideOf(NewComDate(k5March2006));
    EXPECT_EQ(CallSlot<void*>(dateSide, kDestructor, 1u), dateSide);
}

}  // namespace
