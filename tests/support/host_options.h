// The headless host as the tests make it: with the pictures and the scale
// its scenes are painted at, or with components of their own.
#pragma once

#include <string>
#include <utility>

#include "app/host.h"

namespace az::testing {

inline HostOptions paintedWith(PictureSource* pictures, double scale = 1.0) {
    HostOptions o;
    o.pictures = pictures;
    o.scale = scale;
    return o;
}

inline HostOptions withComponents(std::string folder, ComponentFactory components) {
    HostOptions o;
    o.folder = std::move(folder);
    o.components = std::move(components);
    return o;
}

}  // namespace az::testing
