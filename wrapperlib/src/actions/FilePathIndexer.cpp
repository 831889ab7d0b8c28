#include "wrapperlib/src/actions/FilePathIndexer.h"

#include "wrapperlib/src/actions/SamplePathForms.h"

namespace Norvane::WrapperLib {

std::string FilePathIndexer::NormalText(const std::string& path)
{
    return SamplePathForms::GenericText(SamplePathForms::LexicallyNormal(std::filesystem::path(path)));
}

bool FilePathIndexer::AddFolder(const std::string& path, int32_t& slot)
{
    slot = -1;
    if (path.size() > kMaxAddedPathLength || mCount >= kCapacity)
        return false;
    const std::string normal = NormalText(path);
    if (normal.empty())
        return false;
    if (normal.size() <= kMaxFolderTextLength)
    {
        for (int32_t i = 0; i < kCapacity; ++i)
            if (mFolders[i] == normal)
            {
                slot = i;
                return true;
            }
    }
    for (int32_t i = 0; i < kCapacity; ++i)
        if (mFolders[i].empty())
        {
            mFolders[i] = normal;
            slot = i;
            ++mCount;
            return true;
        }
    return false;
}

bool FilePathIndexer::SetFolder(int32_t slot, const std::string& path)
{
    if (path.size() > kMaxFolderTextLength || slot < 0 || slot >= kCapacity)
        return false;
    if (!path.empty())
    {
        const std::string normal = NormalText(path);
        if (normal.empty())
            return false;
        // Filling a free slot registers a folder: the count keeps counting registered folders.
        if (mFolders[slot].empty())
            ++mCount;
        mFolders[slot] = normal;
        return true;
    }
    // Freeing a slot that is already free leaves the count alone.
    if (!mFolders[slot].empty() && mCount > 0)
        --mCount;
    mFolders[slot].clear();
    return true;
}

bool FilePathIndexer::GetFolder(int32_t slot, std::string& text) const
{
    text.clear();
    if (slot < 0 || slot >= kCapacity || mFolders[slot].empty())
        return false;
    text = mFolders[slot];
    return true;
}

} // namespace Norvane::WrapperLib
