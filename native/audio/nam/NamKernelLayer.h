#pragma once
// A WaveNet layer's weights as the kernels of both layouts read them.
// Include it only from a kernel source (*Kernels.cpp): like NamKernelLanes.h,
// everything here lives in the path's own namespace.

#include "audio/nam/NamKernels.h"

#ifndef ZR_KERNEL_NAMESPACE
#error "NamKernelLayer.h belongs to a kernel source compiled per CPU path"
#endif

namespace zr::ZR_KERNEL_NAMESPACE {
namespace {

// The FiLM at `slot`, or null where none is active.
inline const nam::FilmBlock* film(const nam::LayerWeights& l, nam::FilmSlot slot) {
  const nam::FilmBlock& f = l.films[static_cast<int>(slot)];
  return f.weights != nullptr ? &f : nullptr;
}

// Rows of z: twice the bottleneck when gated or blended.
inline int zRowsOf(const nam::LayerWeights& l) {
  return l.gating == nam::GatingMode::None ? l.bottleneck : 2 * l.bottleneck;
}

// Without FiLM around it the mixin joins the convolution's sum.
inline bool mixinApartOf(const nam::LayerWeights& l) {
  using nam::FilmSlot;
  return film(l, FilmSlot::ConvPost) || film(l, FilmSlot::MixinPre) || film(l, FilmSlot::MixinPost);
}

// The FiLM after layer1x1: the reference applies it in blended layers only.
inline const nam::FilmBlock* layer1x1Film(const nam::LayerWeights& l) {
  return l.gating == nam::GatingMode::Blended ? film(l, nam::FilmSlot::Layer1x1Post) : nullptr;
}

}  // namespace
}  // namespace zr::ZR_KERNEL_NAMESPACE
