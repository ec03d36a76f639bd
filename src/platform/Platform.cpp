/*
 * Keeps the single platform pointer; P() dereferences it, so SetPlatform must run before any call
 * to P().
 */
#include "platform/Platform.h"

namespace plat {
namespace {
Platform* gPlatform = nullptr;
}
Platform& P() { return *gPlatform; }
void SetPlatform(Platform* platform) { gPlatform = platform; }
}  // namespace plat
