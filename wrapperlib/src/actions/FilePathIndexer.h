// FilePathIndexer: the samples manager's table of up to 16 samples folders. A sample reference
// (`ISamplesManager::AudioSample::folderIndex`) names a folder by its slot, so a folder keeps its
// slot while it is registered; an empty text marks a free slot.
//
//     FilePathIndexer folders;
//     int32_t slot = -1;
//     folders.AddFolder("/data/Samples/Bass", slot);     // slot 0
//
// Folders are stored as the generic text of SamplePathForms::LexicallyNormal. `GetCount` counts
// the registered folders; it is not a bound on their slots (freeing slot 0 of two leaves slot 1
// registered with a count of 1).
//
// Threading: message thread (owned by one samples manager).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Norvane::WrapperLib {

class FilePathIndexer
{
public:
    static constexpr int32_t kCapacity = 16;
    // Longest path accepted by AddFolder, in bytes.
    static constexpr size_t kMaxAddedPathLength = 258;
    // Longest path accepted by SetFolder and compared by AddFolder, in bytes.
    static constexpr size_t kMaxFolderTextLength = 260;

    virtual ~FilePathIndexer() = default;

    // Registers a folder: the slot of an equal registered folder, else the first free slot (the
    // count grows). False and slot -1 for a path over 258 bytes, one that normalises to nothing
    // or a full table.
    bool AddFolder(const std::string& path, int32_t& slot);
    // Replaces the text of a slot (filling a free slot counts it); an empty path frees the slot
    // (a registered one is no longer counted). False for a path over 260 bytes, a path that
    // normalises to nothing or a slot outside 0 to 15.
    bool SetFolder(int32_t slot, const std::string& path);
    // The slot's text; false for a free slot or one outside the table.
    bool GetFolder(int32_t slot, std::string& text) const;

    int32_t GetCount() const { return mCount; }
    int32_t GetCapacity() const { return kCapacity; }

    // The stored form of a folder path.
    static std::string NormalText(const std::string& path);

private:
    int32_t mCount = 0;
    std::array<std::string, kCapacity> mFolders;
};

} // namespace Norvane::WrapperLib
