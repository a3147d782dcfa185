// What a PortAudio callback's status flags count as lost, flag by flag and
// together.

#include "PortAudioDevice.h"

#include <gtest/gtest.h>

using tsl::PortAudioDevice;

// An overflow or an underflow counts against its own side only, and no flags means no loss. The
// last case sets three flags at once, so each has to be tested as a bit, and priming must not hide
// the real losses beside it.
TEST(PortAudioStatus, OverflowsAndUnderflowsAreLossesPrimingIsNot)
{
    struct Case {
        PaStreamCallbackFlags flags;
        bool input, output;
    };
    for (const Case& c : {Case {0, false, false}, Case {paInputOverflow, true, false},
                          Case {paInputUnderflow, true, false}, Case {paOutputUnderflow, false, true},
                          Case {paOutputOverflow, false, true}, Case {paPrimingOutput, false, false},
                          Case {paInputOverflow | paOutputUnderflow | paPrimingOutput, true, true}}) {
        const PortAudioDevice::StatusLosses lost = PortAudioDevice::statusLosses(c.flags);
        EXPECT_EQ(lost.input, c.input) << c.flags;
        EXPECT_EQ(lost.output, c.output) << c.flags;
    }
}
