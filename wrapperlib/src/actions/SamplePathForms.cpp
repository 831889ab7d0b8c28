#include "wrapperlib/src/actions/SamplePathForms.h"

#include <algorithm>
#include <deque>
#include <system_error>

namespace Norvane::WrapperLib::SamplePathForms {

namespace fs = std::filesystem;

namespace {

// Joins elements as the path iteration gave them: the root "/" is followed directly by the next
// element, an empty trailing element keeps the trailing separator.
fs::path JoinElements(const std::deque<std::string>& elements)
{
    std::string text;
    bool first = true;
    for (const std::string& element : elements)
    {
        if (!first && (text.empty() || text.back() != '/'))
            text += '/';
        text += element;
        first = false;
    }
    return fs::path(text);
}

std::deque<std::string> NormalElements(const std::deque<std::string>& elements)
{
    std::deque<std::string> kept;
    size_t pendingParents = 0;
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    {
        if (*it == ".")
            continue;
        if (*it == "..")
            ++pendingParents;
        else if (pendingParents > 0)
            --pendingParents;
        else
            kept.push_front(*it);
    }
    for (; pendingParents > 0; --pendingParents)
        kept.push_front("..");
    return kept;
}

std::deque<std::string> ElementsOf(const fs::path& path)
{
    std::deque<std::string> elements;
    for (const fs::path& element : path)
        elements.push_back(element.string());
    return elements;
}

} // namespace

fs::path LexicallyNormal(const fs::path& path)
{
    if (path == fs::path("."))
        return path;
    return JoinElements(NormalElements(ElementsOf(path)));
}

fs::path WeaklyCanonical(const fs::path& path)
{
    std::error_code error;
    fs::path head = path;
    std::deque<std::string> rest;
    while (!head.empty() && !fs::exists(head, error))
    {
        const fs::path parent = head.parent_path();
        rest.push_front(head.filename().string());
        if (parent == head)
            break;
        head = parent;
    }
    const fs::path normalRest = JoinElements(NormalElements(rest));
    if (!head.empty() && fs::exists(head, error))
    {
        fs::path result = fs::canonical(head);
        if (!normalRest.empty())
            result /= normalRest;
        return result;
    }
    if (normalRest.empty())
        return {};
    if (normalRest.is_absolute())
        return normalRest;
    return fs::canonical(fs::current_path()) / normalRest;
}

std::string GenericText(const fs::path& path)
{
    std::string text = path.string();
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    std::string_view prefix = folder;
    while (prefix.size() > 1 && prefix.back() == '/')
        prefix.remove_suffix(1);
    if (prefix.empty() || path.compare(0, prefix.size(), prefix) != 0)
        return false;
    return path.size() == prefix.size() || prefix.back() == '/' || path[prefix.size()] == '/';
}

bool StaysInsideRoot(const fs::path& relative)
{
    if (relative.empty() || relative.is_absolute() || relative.has_root_path())
        return false;
    const fs::path normal = LexicallyNormal(relative);
    return !normal.empty() && *normal.begin() != fs::path("..");
}

std::string LowerCaseExtension(const fs::path& path)
{
    std::string extension = path.extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

} // namespace Norvane::WrapperLib::SamplePathForms
