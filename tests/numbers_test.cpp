/*
 * Checks the arithmetic helpers against worked values: the random sequence, rounding to 16 and 32
 * bits, the floor, the counted loop and the 32-bit product. The tests share no state; those that
 * step the random sequence start from a fresh RandomState, whose value moves on with nextRandom.
 * Some expected results hold only in the stated precision, so float and double are not
 * interchangeable in these expressions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "devices/counted_loop.h"
#include "devices/random_sequence.h"
#include "devices/rounding.h"
#include "devices/wrapping_product.h"
#include "expect_failure.h"
#include "failure/run_failure.h"

namespace crescent {
namespace {

TEST(RandomSequence, FirstValuesAndLaterCallsMatchTheTable) {
    struct Row {
        int call;
        std::uint32_t state;
        double value;
    };
    // Rows must stand in rising order of call, because the loop only steps forward: after row 8 it
    // makes 92 more calls to reach row 100.
    const Row rows[] = {
        {1, 11837123, 0.7055475},   {2, 8949370, 0.533424},   {3, 9722709, 0.5795186},
        {4, 4858052, 0.2895625},    {5, 5065847, 0.301948},   {6, 12997982, 0.7747401},
        {7, 235177, 0.01401764},    {8, 12762824, 0.7607236}, {100, 6548004, 0.3902915},
        {1000, 7849384, 0.4678597},
    };
    RandomState random;
    EXPECT_EQ(random.value, 327680u);
    int call = 0;
    for (const Row& row : rows) {
        float value = 0;
        while (call < row.call) {
            value = nextRandom(random);
            ++call;
        }
        EXPECT_EQ(random.value, row.state) << "call " << row.call;
        // The state is below 2^24, so it converts to float exactly and the quotient is exact too:
        // call 1 gives 11837123 / 16777216, about 0.70555.
        EXPECT_EQ(value, static_cast<float>(row.state) / 16777216.0f) << "call " << row.call;
        EXPECT_NEAR(value, row.value, row.value * 5e-7) << "call " << row.call;
    }
}

TEST(RandomSequence, HasTheFullPeriodAndFirstReturnsZeroAtCall6488064) {
    RandomState random;
    std::int64_t firstZero = 0;
    for (std::int64_t call = 1; call <= 16777216; ++call) {
        if (nextRandom(random) == 0.0f && firstZero == 0) firstZero = call;
        // Only the last call, number 2^24, may bring the start back; an earlier return would mean
        // a shorter period.
        if (call < 16777216) {
            ASSERT_NE(random.value, RandomState::start) << "early repeat at " << call;
        }
    }
    EXPECT_EQ(random.value, RandomState::start);
    EXPECT_EQ(firstZero, 6488064);
}

TEST(RandomSequence, DoubleIntermediatesDifferFromSingleOnesFirstAtCall38633) {
    // floorOf(value x 90 + 190): carried in doubles it never reaches 280; rounded to single
    // after each step it does for values just below 1.
    RandomState top{16777215};
    const float value = static_cast<float>(top.value) / 16777216.0f;
    // The value is 1 - 2^-24. In doubles the sum is about 279.999995, whose floor is 279; floats
    // just below 280 lie 2^-15 apart, so in single precision the sum rounds to 280.
    EXPECT_EQ(floorOf(static_cast<double>(value) * 90.0 + 190.0), 279.0);
    EXPECT_EQ(std::floor(value * 90.0f + 190.0f), 280.0f);

    RandomState random;
    int firstDisagreement = 0;
    for (int call = 1; call <= 40000 && firstDisagreement == 0; ++call) {
        const float v = nextRandom(random);
        const double wide = floorOf(static_cast<double>(v) * 90.0 + 190.0);
        // Storing the product in a float rounds it before 190 is added, a step the wide form
        // lacks.
        const float narrowProduct = v * 90.0f;
        const float narrow = std::floor(narrowProduct + 190.0f);
        if (wide != static_cast<double>(narrow)) firstDisagreement = call;
    }
    EXPECT_EQ(firstDisagreement, 38633);
}

TEST(Rounding, TiesGoToTheEvenNeighbour) {
    const struct {
        double x;
        int expected;
    } cases[] = {{0.5, 0},     {2.5, 2},     {3.5, 4},     {-2.5, -2},       {254.5, 254},
                 {255.5, 256}, {67.5, 68},   {192.5, 192}, {32767.4, 32767}, {-32768.5, -32768},
                 {-0.4, 0},    {199.7, 200}, {-1.5, -2},   {7.49999, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(roundToInt(c.x), c.expected) << c.x;
        EXPECT_EQ(roundToLong(c.x), c.expected) << c.x;
    }
    EXPECT_EQ(roundToLong(floorOf(63) * 256.0f + 4128831.0), 4144959);
    // Just inside the range: the first rounds down to the largest value, and the second is a tie
    // that goes to the smallest one, which is even.
    EXPECT_EQ(roundToLong(2147483647.4), 2147483647);
    EXPECT_EQ(roundToLong(-2147483648.5), -2147483648);
}

TEST(Rounding, ValuesThatLeaveTheRangeOverflow) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // 32767.5 is a tie whose even neighbour, 32768, is out of range. At the low end -32768.5 still
    // rounds to -32768, so it takes -32768.6 to overflow.
    const struct {
        const char* rounding;
        double x;
    } cases[] = {
        {"int", 32767.5},
        {"int", -32768.6},
        {"int", 1e10},
        {"int", infinity},
        {"int", std::numeric_limits<double>::quiet_NaN()},
        {"long", 2147483647.5},
        {"long", -2147483649.0},
        {"long", -infinity},
    };
    for (const auto& c : cases) {
        const std::optional<RunFailure> failure = testing::failureOf([&] {
            if (std::string_view(c.rounding) == "int") {
                roundToInt(c.x);
            } else {
                roundToLong(c.x);
            }
        });
        ASSERT_TRUE(failure) << c.rounding << " " << c.x << " did not overflow";
        EXPECT_EQ(failure->code, FailureCode::overflow) << c.rounding << " " << c.x;
    }
}

TEST(Rounding, ShowColourExpressionsAtTheirExactHalves) {
    const struct {
        std::uint32_t state;
        int colour;
    } cases[] = {{4194304, 68}, {12582912, 192}, {0, 5}, {16777215, 255}};
    // State 4194304 is 0.25, giving 67.5 and so 68; state 12582912 is 0.75, giving 192.5 and so
    // 192. Both ties go to the even number.
    for (const auto& c : cases) {
        const float value = static_cast<float>(c.state) / 16777216.0f;
        EXPECT_EQ(roundToInt(static_cast<double>(value) * 250.0f + 5.0f), c.colour) << c.state;
    }
}

TEST(Floor, KeepsARealAndRoundsDown) {
    EXPECT_EQ(floorOf(7.99), 7.0);
    EXPECT_EQ(floorOf(2), 2.0);
    EXPECT_EQ(floorOf(-0.5), -1.0);
    EXPECT_EQ(floorOf(-1.2), -2.0);
}

TEST(CountedRealLoop, MakesExactlyLimitPassesAndLeavesTheCounterOnePast) {
    EXPECT_EQ(countedRealLoop(50.0f), 51.0f);
    EXPECT_EQ(countedRealLoop(2000.0f), 2001.0f);
    EXPECT_EQ(countedRealLoop(5000.0f), 5001.0f);
    EXPECT_EQ(countedRealLoop(0.0f), 1.0f);
}

TEST(Product32, KeepsTheLowBitsWithoutOverflowDetection) {
    EXPECT_EQ(product32(63, 65536), 4128768);
    // The product is 2^32, whose low 32 bits are all zero.
    EXPECT_EQ(product32(65536, 65536), 0);
    EXPECT_EQ(product32(-1, 65536), -65536);
}

}  // namespace
}  // namespace crescent
