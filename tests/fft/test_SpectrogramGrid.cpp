// Where the spectrogram's 3-D view places its columns and rows: evenly from
// −1 to +1, rows on a logarithmic axis at the logarithm of their frequency
// (against the closed form with the line spacing), and a history of a
// single column or row at −1 rather than at a division by zero.

#include "ZEVOSpectrogramGrid.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SpectrogramGrid, ColumnsAndLinearRowsRunEvenlyFromMinusOneToOne)
{
    using V = std::vector<float>;
    EXPECT_EQ(ZEVOSpectrogramColumnCoordinates(0), V {});
    EXPECT_EQ(ZEVOSpectrogramColumnCoordinates(-3), V {});
    EXPECT_EQ(ZEVOSpectrogramColumnCoordinates(1), V {-1.0f});
    EXPECT_EQ(ZEVOSpectrogramColumnCoordinates(2), (V {-1.0f, 1.0f}));
    EXPECT_EQ(ZEVOSpectrogramColumnCoordinates(5), (V {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(ZEVOSpectrogramRowCoordinates(1, false), V {-1.0f});
    EXPECT_EQ(ZEVOSpectrogramRowCoordinates(3, false), (V {-1.0f, 0.0f, 1.0f}));

    const V columns = ZEVOSpectrogramColumnCoordinates(97);
    ASSERT_EQ(columns.size(), 97u);
    for (std::size_t i = 0; i < columns.size(); ++i)
        EXPECT_NEAR(columns[i], 2.0 * double(i) / 96.0 - 1.0, 1e-7) << i;
}

TEST(SpectrogramGrid, LogarithmicRowsSitAtTheLogarithmOfTheirFrequency)
{
    // 1024-point spectrum on a logarithmic axis: 512 rows, 46.875 Hz apart.
    const double df = 46.875;
    const int R = 512;
    const std::vector<float> y = ZEVOSpectrogramRowCoordinates(R, true);
    ASSERT_EQ(y.size(), std::size_t(R));
    EXPECT_EQ(y[0], -1.0f);
    for (int j = 1; j < R; ++j) {
        const double expected =
            (std::log10(j * df) - std::log10(df)) * 2.0 / (std::log10(R * df) - std::log10(df)) - 1.0;
        EXPECT_NEAR(y[std::size_t(j)], expected, 1e-6) << j;
    }
    EXPECT_EQ(y[1], -1.0f);
    EXPECT_LT(y[R - 1], 1.0f);

    using V = std::vector<float>;
    EXPECT_EQ(ZEVOSpectrogramRowCoordinates(1, true), V {-1.0f});
    EXPECT_EQ(ZEVOSpectrogramRowCoordinates(2, true), (V {-1.0f, -1.0f}));
    EXPECT_EQ(ZEVOSpectrogramRowCoordinates(0, true), V {});
}
