// Host identification: who hosts the plug-in object.
//
// Two independent facts. The host name, which the host reports through IHostApplication, tells
// the maker's own wrappers (the AAX adapter "Norvane AAX Shim", the standalone application
// "Standalone Norvane", a VST2 wrapper "VST2 Wrapper" and a VST3-to-AU wrapper "VST3-AU
// Wrapper") from a native VST3 host; names are compared exactly (length and characters). The host
// kind, an index of the host detection table, is reduced to the small host category that the
// parameter and MIDI code consult.
//
// Plain functions, safe on any thread; the plug-in object keeps the name and the category.
#pragma once

#include "pluginterfaces/base/funknown.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Norvane::WrapperLib::HostIdentification {

inline constexpr std::string_view kAUWrapperHostName = "VST3-AU Wrapper";
inline constexpr std::string_view kVST2WrapperHostName = "VST2 Wrapper";
inline constexpr std::string_view kStandaloneHostName = "Standalone Norvane";
inline constexpr std::string_view kAAXHostName = "Norvane AAX Shim";

bool IsAUWrapperHostName(std::string_view hostName);
bool IsVST2WrapperHostName(std::string_view hostName);
bool IsStandaloneHostName(std::string_view hostName);
bool IsAAXHostName(std::string_view hostName);

// The host's name as UTF-8 from the IHostApplication of `context`; empty without a context,
// without IHostApplication or when getName fails.
std::string ReadHostName(Steinberg::FUnknown* context);

// Host category of a host kind: Ableton Live (1-4) 1, Logic (7) 2, FruityLoops (15) 3, Cubase
// (22-27) 4, Sonar (11, 12) 5, Studio One (38) 6, Pro Tools (13) 7, MainStage (18) 8, GarageBand
// (16) 9, Reaper (21) 10, Digital Performer (14) 11, every other kind 0.
int32_t HostCategoryOfKind(int32_t hostKind);

} // namespace Norvane::WrapperLib::HostIdentification
