// Preferences: the preferences of one processor slot, bound to one XML file that outlives the
// plug-in instance: the values of the parameters whose descriptors carry the preference-file flag
// ("savedinpreffile"), as named floats and named byte blocks, and the editor's own preferences, as
// named floats and named texts.
//
// The plug-in object keeps one per slot record, sets its path (SetFilePath with the resources
// folder for slot 0, with a folder derived from the slot's instrument for the others), loads it
// when the slot's instrument is set up, applies the entries, and stores and saves it on
// termination and when a preference parameter or editor preference changes.
//
//     Preferences preferences;
//     preferences.SetFilePath(resourcesFolder);     // ".../tmp/plugin.pref.xml" beside it
//     preferences.Load();
//     preferences.SetFloatPreference("Tuning", 0.5f);
//     preferences.Save();
//
// File: declaration version "1.0", encoding "utf-8", root "rootnode"; one element per entry:
// "param" with "name" and "value" (a float written with "%f") or "data" (Base64), "gui" with
// "name" and "value" (a float), "guiStr" with "name" and "value" (a text). Written in this order:
// the parameter values in list order, the editor values and texts by name, the parameter data in
// list order. A save replaces the file whole (a unique temporary renamed over it), so a failed or
// concurrent save never leaves a damaged file. Load and Save log failures (category "gui") and
// report them by their result; nothing propagates.
//
// Copyable. Threading: one thread at a time (the thread that initialises or terminates the plug-in
// object, or the message thread); no locking.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Norvane::WrapperLib {

class Preferences
{
public:
    struct FloatEntry
    {
        std::string mName;
        float mValue = 0.0f;
    };
    struct DataEntry
    {
        std::string mName;
        std::vector<uint8_t> mBytes;
    };

    static constexpr const char* kFileSuffix = "/tmp/plugin.pref.xml";

    Preferences() = default;
    Preferences(const Preferences&) = default;
    Preferences& operator=(const Preferences&) = default;
    virtual ~Preferences() = default;

    // Replaces the contents with the file's entries. False when the file is missing or unreadable
    // (entries read before a bad element stay).
    bool Load();
    // Writes every entry to the file (its folder must exist). False when nothing was written; the
    // previous file then stays as it was.
    bool Save();
    // The file becomes "/tmp/plugin.pref.xml" appended to the parent folder of `baseFolder` (the
    // text up to its last "/" or "\", trailing separators ignored).
    void SetFilePath(const std::string& baseFolder);
    // Updates the first parameter-value entry of that name, or appends one.
    void SetFloatPreference(const std::string& name, float value);
    // Updates the first parameter-data entry of that name, or appends one.
    void SetDataPreference(const std::string& name, const uint8_t* bytes, size_t length);

    const std::string& GetFilePath() const { return mFilePath; }
    const std::vector<FloatEntry>& GetParamValues() const { return mParamValues; }
    const std::vector<DataEntry>& GetParamData() const { return mParamData; }
    std::map<std::string, float>& GetGuiValues() { return mGuiValues; }
    const std::map<std::string, float>& GetGuiValues() const { return mGuiValues; }
    std::map<std::string, std::string>& GetGuiTexts() { return mGuiTexts; }
    const std::map<std::string, std::string>& GetGuiTexts() const { return mGuiTexts; }

private:
    // Appends the entries of the file's text; false when it holds no "rootnode". Throws for
    // malformed XML and for an element without "name" or "value".
    bool LoadEntries(const std::string& text);

    std::vector<FloatEntry> mParamValues;
    std::vector<DataEntry> mParamData;
    std::map<std::string, float> mGuiValues;
    std::map<std::string, std::string> mGuiTexts;
    std::string mFilePath;
};

} // namespace Norvane::WrapperLib
