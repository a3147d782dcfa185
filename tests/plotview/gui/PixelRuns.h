#pragma once
// Lines found in a picture: the centres of runs of columns (or rows) in
// which most pixels have a colour.

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <functional>
#include <vector>

namespace plottest {

using PixelTest = std::function<bool(QRgb)>;

inline bool whiteish(QRgb p) { return qRed(p) > 60 && qGreen(p) > 60 && qBlue(p) > 60; }
inline bool reddish(QRgb p) { return qRed(p) > 100 && qGreen(p) < 60 && qBlue(p) < 60; }

// Centres of the runs of columns in which at least `share` of the rows pass.
inline std::vector<double> columnRuns(const QImage& image, const PixelTest& test, double share)
{
    std::vector<double> centres;
    int start = -1;
    for (int x = 0; x <= image.width(); ++x) {
        int n = 0;
        if (x < image.width())
            for (int y = 0; y < image.height(); ++y)
                n += test(image.pixel(x, y));
        const bool in = x < image.width() && n >= share * image.height();
        if (in && start < 0)
            start = x;
        if (!in && start >= 0) {
            centres.push_back((start + x) / 2.0);
            start = -1;
        }
    }
    return centres;
}

inline std::vector<double> rowRuns(const QImage& image, const PixelTest& test, double share)
{
    QImage turned = image.transformed(QTransform().rotate(90));
    std::vector<double> runs = columnRuns(turned, test, share);
    // Turned a quarter clockwise: the old row y is column height − 1 − y.
    for (double& r : runs)
        r = image.height() - r;
    std::sort(runs.begin(), runs.end());
    return runs;
}

} // namespace plottest
