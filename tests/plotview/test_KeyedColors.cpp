// The plot library's keyed colours and the application's colour defaults
// are two forms that never read each other.
#include "ColorDefaults.h"
#include "DefaultsStorage.h"
#include "UserDefaults.h"
#include "ZEVOKeyedColors.h"

#include <gtest/gtest.h>

#include <memory>

// Stores colours through both interfaces in one in-memory defaults object and reads them back
// through both readers. Each form is refused by the reader of the other with an empty optional.
// The keyed reader gives the same answer for a missing key, for a string and for damaged data.
TEST(KeyedColors, AColourReadsBackAndTheTwoFormsStayApart)
{
    tsl::UserDefaults defaults(std::make_unique<tsl::MemoryDefaultsStorage>());
    const QColor orange = QColor::fromRgbF(1.0f, 0.5f, 0.25f, 0.75f);
    ZEVOKeyedColors::setKeyedColor(defaults, orange, "Keyed");
    const std::optional<QColor> back = ZEVOKeyedColors::keyedColorForKey(defaults, "Keyed");
    // Stops the test here on an empty optional, since the lines below dereference it.
    ASSERT_TRUE(back.has_value());
    // QColor rounds each component to 16 bits: 0.25 is kept as 16384 / 65535, about 0.250004, so
    // an exact comparison would fail.
    EXPECT_NEAR(back->redF(), 1.0f, 1e-4);
    EXPECT_NEAR(back->greenF(), 0.5f, 1e-4);
    EXPECT_NEAR(back->blueF(), 0.25f, 1e-4);
    EXPECT_NEAR(back->alphaF(), 0.75f, 1e-4);
    EXPECT_FALSE(tsl::colorForKey(defaults, "Keyed").has_value()) << "the plain reader refuses a keyed colour";

    tsl::setColor(defaults, tsl::Color::deviceRGB(0.1, 0.2, 0.3), "Plain");
    EXPECT_TRUE(tsl::colorForKey(defaults, "Plain").has_value());
    EXPECT_FALSE(ZEVOKeyedColors::keyedColorForKey(defaults, "Plain").has_value())
        << "the keyed reader refuses a plain colour";

    EXPECT_FALSE(ZEVOKeyedColors::keyedColorForKey(defaults, "Absent").has_value());
    defaults.setString("not a colour", "Text");
    EXPECT_FALSE(ZEVOKeyedColors::keyedColorForKey(defaults, "Text").has_value());
    // The data opens with the header of a binary property list but has no usable body, so
    // recognising the header is not enough to decode it.
    defaults.setObject(tsl::Value(tsl::Data {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xff}), "Damaged");
    EXPECT_FALSE(ZEVOKeyedColors::keyedColorForKey(defaults, "Damaged").has_value());
    // The key still holds the orange from above, so an empty answer afterwards proves that the old
    // value was removed.
    ZEVOKeyedColors::setKeyedColor(defaults, QColor(), "Keyed");
    EXPECT_FALSE(ZEVOKeyedColors::keyedColorForKey(defaults, "Keyed").has_value()) << "an invalid colour removes it";
}
