// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The images under res/, embedded into the desktop program at build time
// (cmake/EmbedResources.cmake), each named by its file name without ".png".
#include <cstddef>
#include <span>

namespace tavro::res {

struct EmbeddedResource {
  const char* name;
  const unsigned char* data;
  std::size_t size;
};

std::span<const EmbeddedResource> EmbeddedResources();

}  // namespace tavro::res
