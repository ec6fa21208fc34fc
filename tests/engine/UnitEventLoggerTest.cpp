/*
 * Checks how TZQ_EventLogger turns calls into system events by letting a recorder collect them in
 * a vector. WriteEvent() passes its category and ID through and translates the kind, while
 * LogError() adds a frame and fixed values. Registration of the source is tied to the logger's
 * first event and its lifetime.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/UnitEventLogger.h"
#include "platform/EventLog.h"

namespace {

class UnitEventLoggerTest : public ::testing::Test {
protected:
    UnitEventLoggerTest() { platform::setEventRecorderForTesting(&events); }
    // Detaches the recorder before the vector it points to is destroyed.
    ~UnitEventLoggerTest() override { platform::setEventRecorderForTesting(nullptr); }

    std::vector<platform::ReportedEvent> events;
};

TEST_F(UnitEventLoggerTest, KindPicksTheEventType) {
    // Kinds 0 to 4 select one bit each, so 3 gives 1 << 3 = 8. Kind 7 lies outside that range and
    // falls back to 1, not 128.
    const std::pair<std::uint8_t, std::uint16_t> kinds[] = {{0, 1}, {1, 2},  {2, 4},
                                                            {3, 8}, {4, 16}, {7, 1}};
    TZQ_EventLogger logger("Melvarin");
    for (const auto& [kind, type] : kinds) logger.WriteEvent("m", kind, 3, 42);
    ASSERT_EQ(events.size(), std::size(kinds));
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].eventType, kinds[i].second) << int(kinds[i].first);
        EXPECT_EQ(events[i].category, 3);
        EXPECT_EQ(events[i].eventID, 42u);
    }
}

TEST_F(UnitEventLoggerTest, LogErrorFramesTheMessage) {
    TZQ_EventLogger logger("Melvarin");
    logger.LogError("two\r\nlines");
    ASSERT_EQ(events.size(), 1u);
    const std::string dashes(76, '-');
    EXPECT_EQ(events[0].text, "\r\n" + dashes + "\r\ntwo\r\nlines\r\n" + dashes + "\r\n");
    EXPECT_EQ(events[0].sourceName, "Melvarin");
    EXPECT_EQ(events[0].eventType, 1);
    EXPECT_EQ(events[0].category, 0);
    EXPECT_EQ(events[0].eventID, 0u);
}

TEST_F(UnitEventLoggerTest, RegistersAtTheFirstEventAndDeregistersAtTheEnd) {
    // Compared with a starting count, so sources registered elsewhere in the process do not
    // disturb the test.
    const int before = platform::registeredEventSources();
    {
        TZQ_EventLogger logger("Melvarin");
        EXPECT_EQ(platform::registeredEventSources(), before);
        logger.LogError("a");
        logger.LogError("b");
        EXPECT_EQ(platform::registeredEventSources(), before + 1);
    }
    EXPECT_EQ(platform::registeredEventSources(), before);
    { TZQ_EventLogger unused("Melvarin"); }
    EXPECT_EQ(platform::registeredEventSources(), before);
}

}  // namespace
