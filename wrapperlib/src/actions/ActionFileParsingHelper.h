// ActionFileParsingHelper: reads the "constants" section of an instrument's actions file into the
// shared parsing context of the load.
//
//     DeclarativeUI::SShared shared;
//     ActionFileParsingHelper::ParseActionConstants(*rootNode, shared, actionsFolder);
//
// Only the first "constants" child of the root counts. Its children, in order:
//   "double" name/value[/ignore-if-exists]: the value is an arithmetic expression over the double
//       constants defined so far;
//   "string" name/value[/ignore-if-exists]: the value's text as written;
//   "xmlfile" filename: the "constants" section of the root element of another XML file, read the
//       same way; the file name is relative to `folder` (the top actions file's folder, also for
//       nested includes) and backslashes in it are folder separators.
// "ignore-if-exists" counts only when it is exactly "1". A name must be non-empty and must not
// begin with '-' or a digit. No string-constant substitution happens in this section.
//
// Errors are CException. An element of another kind is logged (category "gui") and ends the
// section: the constants after it stay undefined. A constants file that includes itself, directly
// or through others, fails instead of recursing.
//
// Threading: the thread that reads the actions file.
#pragma once

#include "basictools/xml/XMLTools.h"

#include <string>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
class SShared;
}

namespace Norvane::WrapperLib::ActionFileParsingHelper {

// False when the section stopped at an unsupported element; true otherwise, also without a
// "constants" child.
bool ParseActionConstants(const xml_tools::Node& root, JuceNorvaneLib::DeclarativeUI::SShared& shared,
                          const std::string& folder);

} // namespace Norvane::WrapperLib::ActionFileParsingHelper
