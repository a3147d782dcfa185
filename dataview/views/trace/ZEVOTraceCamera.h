#pragma once
// The camera of the plot views: where it stands, where it looks, its
// aperture and the pan scales of the view size.

#include <cstdint>

// See ZEVOOpenGLDataView::resetCamera for its initial place.
struct ZEVOTraceCamera {
    double viewPos[3] = {1.0, 0.0, 1.001};
    double viewDir[3] = {0.0, 0.0, -1.0};
    double viewUp[3] = {0.0, 1.0, 0.0};
    double rotPoint[3] = {0.0, 0.0, 0.0};
    double aperture = 90.0;
    double vertPanScale = 0.0; // points per world unit times viewPos z
    double horzPanScale = 0.0;
    std::int32_t viewWidth = 0; // points
    std::int32_t viewHeight = 0;
};
