#pragma once
// What the virtual device ships with, as a real unit does: a bank of named,
// styled presets whose chains are plausible signal paths with every module at
// its catalogue defaults, a few named user IR and clone slots, and the names
// a factory reset restores.
//
// Pure functions; callable from any thread.

#include <string>

#include "virtual/VirtualPreset.h"

namespace zr::virt {

// The factory preset at a bank position (0 to 239): the bank repeats a small
// set of chains, each repeat named with its round ("Lead Solo", then
// "Lead Solo 2", ...) so that every name in the bank is its own.
VirtualPreset factoryBankPreset(int index);
std::string factoryBankName(int index);

// Factory names of the user slots; empty for a slot shipped empty.
std::string factoryIrName(int slot);
std::string factoryCloneName(int slot);

}  // namespace zr::virt
