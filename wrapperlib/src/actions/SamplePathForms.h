// SamplePathForms: the path forms that the samples manager and the sample export helper compare
// sample paths in. All texts are UTF-8 (on this platform a path's native text).
//
//     const std::string key = SamplePathForms::GenericText(SamplePathForms::WeaklyCanonical(path));
//
// `LexicallyNormal` walks the elements from the last to the first with a count of pending "..":
// "." is dropped, ".." increments the count, any other element (the root "/" included) is dropped
// while the count is positive and kept otherwise; the pending ".." are kept in front. Unlike
// std::filesystem::path::lexically_normal, the root takes part in the walk ("/../x" gives "x")
// and a path that cancels out completely gives the empty path. Exactly "." stays ".".
//
// `WeaklyCanonical` resolves the longest leading part that exists on disk with
// std::filesystem::canonical (links resolved, relative paths from the current folder) and appends
// `LexicallyNormal` of the rest. Without an existing leading part, an absolute normalised rest is
// returned as it is, a relative one is appended to the canonical current folder; an empty rest
// gives the empty path. File-system errors of `canonical` propagate (std::filesystem_error).
//
// Threading: any thread except the audio thread (they allocate and touch the disk).
#pragma once

#include <filesystem>
#include <string>

namespace Norvane::WrapperLib::SamplePathForms {

std::filesystem::path LexicallyNormal(const std::filesystem::path& path);
std::filesystem::path WeaklyCanonical(const std::filesystem::path& path);

// The path's text with every '\\' replaced by '/'.
std::string GenericText(const std::filesystem::path& path);

// True when `path` is `folder` itself or lies inside it: `folder` is a prefix of `path` that ends
// at an element boundary. Both are generic texts; a trailing '/' of `folder` is ignored.
bool IsInsideFolder(const std::string& path, const std::string& folder);

// True when the lexically normalised relative path stays inside the folder it is relative to: it
// is not absolute and does not begin with "..".
bool StaysInsideRoot(const std::filesystem::path& relative);

// The extension of the path with its dot, ASCII lower-cased (".WAV" -> ".wav").
std::string LowerCaseExtension(const std::filesystem::path& path);

} // namespace Norvane::WrapperLib::SamplePathForms
