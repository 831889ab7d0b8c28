// Host detection: which application loaded the plug-in module, told from the path of the process's
// executable.
//
// A host is a small id, 0 to 47 (kHostCount ids), with a fixed display name. The rest of the
// plug-in module keys host-specific behaviour on the id: the plug-in object derives its host
// category and publishes id / 47 as "PluginHostType", the editor view sizes the host window by hand
// for the Cubase ids (22 to 27) and sets its own bounds for the Wavelab ids (32 to 36). Ids 8, 16,
// 18, 28, 29, 30 and 41 have names but are never detected.
//
// Detection runs a fixed list of substring tests in order, the first match decides, else 0. Each
// test looks for its text in the executable's file name (the text after the last "/") or, for a
// few, in the full path; the comparison ignores case (ASCII, C locale). Some texts are short ("FL",
// "Sam"), so names that merely contain them are taken for those hosts: that is the intended rule.
//
// These are plain functions of a path so that they can be tested without depending on the name of
// the test program; BaseController::DetectHost reads the path of the running executable and
// forwards. No state, safe on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Norvane::WrapperLib::HostDetection {

inline constexpr int32_t kHostCount = 48;
inline constexpr int32_t kUnknownHost = 0;
inline constexpr int32_t kStandaloneHost = 9;

// The id of the host whose executable is `executablePath`; 0 when no test matches (also for an
// empty path).
int32_t DetectHost(std::string_view executablePath);

// The display name of a host id. Id 0 and ids outside 0..47 give the file name of
// `executablePath` instead (the unknown host is shown by its executable).
std::string GetHostName(int32_t hostId, std::string_view executablePath);

// True for the Ableton Live ids 1 to 4.
bool IsAbletonLiveHost(int32_t hostId);

// The part of `path` after its last "/" (all of it when there is none).
std::string_view FileNameOfPath(std::string_view path);

} // namespace Norvane::WrapperLib::HostDetection
