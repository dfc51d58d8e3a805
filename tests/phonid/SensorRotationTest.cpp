// The rotation service: the motion sensor's change value, saved to the handset registry, reaching
// the service on its watch thread and turning a stand-in display while the owner's window is in
// front.
#include "phonid/Phonid.h"
#include "phonid/SensorRotation.h"
#include "platform/os/RegistryFile.h"
#include "platform/os/RegistryKey.h"
#include "tests/phonid/PhonidLibrary.h"
#include "tests/phonid/StandInLayers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Angle = DisplayOrientation::Angle;

constexpr uint32_t Owner = 4242;

// The sensor's change value: the orientation and the valid flag, 16 bits each.
std::vector<uint8_t> sensorValue(uint16_t orientation, uint16_t flag) {
    return {static_cast<uint8_t>(orientation & 0xFF), static_cast<uint8_t>(orientation >> 8),
            static_cast<uint8_t>(flag & 0xFF), static_cast<uint8_t>(flag >> 8)};
}

// Saved as the sensor's service saves it: the whole file replaced.
void saveSensorValue(const std::vector<uint8_t>& data) {
    ASSERT_TRUE(RegistryFile::update(RegistryKey::filePath(), [&](RegistryFile& file) {
        RegistryValue value;
        value.name = u"EventChanged";
        value.type = RegistryType::Binary;
        value.data = data;
        file.key(u"Software\\HTC\\HTCSensor\\GSensor").put(value);
    }));
}

class SensorRotationTest : public phonidtest::PhonidTest {
protected:
    SensorRotationTest() {
        m_display.setWindowOwner(&m_window, Owner);
        m_display.setForeground(Owner);
        m_display.setCurrent(Angle::Deg0);
    }
    // The service's watch thread is ended before the display it turns goes away.
    void TearDown() override { CleanupHelperDLL(); }

    phonidtest::StandInDisplay m_display;
    int m_window = 0;
};

TEST_F(SensorRotationTest, ANewOrientationSavedByTheSensorTurnsTheDisplay) {
    ASSERT_EQ(InitializeHelperDLL(&m_window), 1);
    saveSensorValue(sensorValue(1, 1));
    ASSERT_TRUE(m_display.waitForChanges(1));
    EXPECT_EQ(m_display.changes(), std::vector<Angle>{Angle::Deg270});

    // A value the sensor marks not valid turns nothing; the next valid one does.
    saveSensorValue(sensorValue(3, 0));
    saveSensorValue(sensorValue(2, 1));
    ASSERT_TRUE(m_display.waitForChanges(2));
    EXPECT_EQ(m_display.changes(), (std::vector<Angle>{Angle::Deg270, Angle::Deg0}));
    EXPECT_EQ(CleanupHelperDLL(), 1);
}

TEST_F(SensorRotationTest, TheDisplayTurnsOnlyForAValidKnownOrientationWhileTheOwnerIsInFront) {
    struct Case {
        const char* what;
        std::optional<std::vector<uint8_t>> data;
        Angle current;
        std::optional<Angle> turnedTo;
        bool ownerInFront = true;
        bool displayTellsItsAngle = true;
        bool windowHasKnownOwner = true;
    };
    const Case cases[] = {
        {"orientation 0", sensorValue(0, 1), Angle::Deg0, Angle::Deg90},
        {"orientation 1", sensorValue(1, 1), Angle::Deg0, Angle::Deg270},
        {"orientation 2", sensorValue(2, 1), Angle::Deg90, Angle::Deg0},
        {"orientation 3", sensorValue(3, 1), Angle::Deg0, Angle::Deg180},
        {"already turned that way", sensorValue(3, 1), Angle::Deg180, std::nullopt},
        {"an orientation the sensor does not have", sensorValue(4, 1), Angle::Deg0, std::nullopt},
        {"not marked valid", sensorValue(0, 0), Angle::Deg0, std::nullopt},
        {"a flag other than 1", sensorValue(0, 2), Angle::Deg0, std::nullopt},
        {"no data", std::nullopt, Angle::Deg0, std::nullopt},
        {"too short for both words", std::vector<uint8_t>{0, 0}, Angle::Deg0, std::nullopt},
        {"another program in front", sensorValue(0, 1), Angle::Deg0, std::nullopt, false},
        {"the display cannot tell its angle", sensorValue(0, 1), Angle::Deg0, std::nullopt, true, false},
        // With no owner known, no window in front can be the owner's, not even one of no program.
        {"a window of no known program", sensorValue(0, 1), Angle::Deg0, std::nullopt, true, true, false},
    };
    int unknownWindow = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_display.setForeground(!c.ownerInFront ? Owner + 1 : c.windowHasKnownOwner ? Owner : 0);
        m_display.setCurrent(c.displayTellsItsAngle ? std::optional<Angle>(c.current) : std::nullopt);
        std::size_t before = m_display.changes().size();
        ASSERT_EQ(InitializeHelperDLL(c.windowHasKnownOwner ? &m_window : &unknownWindow), 1);
        SensorRotation::onOrientationEvent(c.data ? c.data->data() : nullptr,
                                           c.data ? static_cast<uint32_t>(c.data->size()) : 0, nullptr);
        std::vector<Angle> expected;
        if (c.turnedTo) {
            expected.push_back(*c.turnedTo);
        }
        std::vector<Angle> changes = m_display.changes();
        EXPECT_EQ(std::vector<Angle>(changes.begin() + static_cast<std::ptrdiff_t>(before), changes.end()), expected);
        CleanupHelperDLL();
    }
}

}  // namespace
