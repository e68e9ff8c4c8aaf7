// Local time in the forms the program writes: whatever the zone, a time built from
// a local calendar time comes back as that calendar time, with leading zeros, and
// the part of a second is dropped (a stamp never runs ahead of the clock).
#include <gtest/gtest.h>

#include <chrono>

#include "app/common/local_time.hpp"
#include "support/local_calendar.hpp"

using namespace zendri;
using namespace std::chrono_literals;
using zendri::test_support::local_time;

TEST(LocalTime, WritesEachFormWithLeadingZeros) {
  struct Case {
    std::chrono::system_clock::time_point at;
    const char* date_time;
    const char* name_stamp;
    const char* clock;
  };
  const Case cases[] = {
      {local_time(2027, 1, 5, 9, 3, 7), "2027-01-05 09:03:07", "20270105-090307", "09:03:07"},
      {local_time(2027, 12, 31, 23, 59, 59), "2027-12-31 23:59:59", "20271231-235959", "23:59:59"},
      {local_time(2028, 2, 29, 0, 0, 0), "2028-02-29 00:00:00", "20280229-000000", "00:00:00"},
      // 999 ms later is still the same second.
      {local_time(2027, 6, 15, 12, 30, 45) + 999ms, "2027-06-15 12:30:45", "20270615-123045", "12:30:45"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::local_time_text(c.at), c.date_time);
    EXPECT_EQ(common::local_time_text(c.at, common::LOCAL_DATE_TIME), c.date_time);
    EXPECT_EQ(common::local_time_text(c.at, common::LOCAL_NAME_STAMP), c.name_stamp);
    EXPECT_EQ(common::local_time_text(c.at, common::LOCAL_CLOCK), c.clock);
  }
}

TEST(LocalTime, BreaksDownToTheLocalCalendar) {
  const std::tm tm = common::local_tm(local_time(2027, 3, 4, 5, 6, 7) + 500ms);
  EXPECT_EQ(tm.tm_year, 2027 - 1900);
  EXPECT_EQ(tm.tm_mon, 2);
  EXPECT_EQ(tm.tm_mday, 4);
  EXPECT_EQ(tm.tm_hour, 5);
  EXPECT_EQ(tm.tm_min, 6);
  EXPECT_EQ(tm.tm_sec, 7);
  EXPECT_EQ(tm.tm_wday, 4);  // a Thursday
}
