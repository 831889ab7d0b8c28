// PluginProgramData: a program-data and desktop folder of the test's own for a plug-in module that
// the test loads, with a "log.conf" in the product's program-data folder
// (<program data>/Norvane/<product>/log.conf) that sends the given categories, at debug level,
// to a log file the test reads.
//
// Create it before the module is loaded: the module reads the folders once, when its resource
// list is first built. Test support only; never linked into a module.
#pragma once

#include "basictools/testsupport/TempFolder.h"

#include <initializer_list>
#include <string>

namespace Norvane::testing {

class PluginProgramData
{
public:
    explicit PluginProgramData(std::initializer_list<std::string> debugCategories,
                               const std::string& productName = "Kestrel3")
        : mProgramData("KESTREL_PROGRAMDATA", mFolder / "programdata"),
          mDesktop("KESTREL_DESKTOP", mFolder / "desktop"), mLogPath(mFolder / "plugin.log")
    {
        std::string conf = "OutputFile " + mLogPath + "\nExtendedFilename 0\nLogOutputColors 0\n";
        for (const std::string& category : debugCategories)
            conf += category + " debug\n";
        mFolder.Write("programdata/Norvane/" + productName + "/log.conf", conf);
        mFolder.Write("desktop/.keep", "");
    }

    const TempFolder& Folder() const { return mFolder; }
    std::string ProgramDataPath() const { return mFolder / "programdata"; }
    const std::string& LogPath() const { return mLogPath; }
    // What the module logged so far (the file is complete once the module's last object is gone).
    std::string LogText() const { return ReadWholeFile(mLogPath); }

private:
    TempFolder mFolder;
    ScopedEnv mProgramData;
    ScopedEnv mDesktop;
    std::string mLogPath;
};

} // namespace Norvane::testing
