#include "jucenorvanelib/src/DeclarativeUI/SShared.h"

#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/StlUtils.h"

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

void BasicShared::AddStringConstant(const std::string& name, const std::string& value, bool ignoreIfExists)
{
    // Bare names are replaced as plain text, so a name inside another would corrupt every use of
    // the longer one.
    if (!mBracketConstants)
        for (const auto& [existing, existingValue] : mStringConstants)
            if (existing != name &&
                (existing.find(name) != std::string::npos || name.find(existing) != std::string::npos))
                NORVANE_THROW("Conflict in constant names (one is a substring of the other): " + name + " vs " +
                              existing + " ");

    if (mStringConstants.contains(name))
    {
        if (ignoreIfExists)
            return;
        NORVANE_THROW("String constant " + name + " already exists !");
    }
    mStringConstants.emplace(name, value);
}

void BasicShared::AddDoubleConstant(const std::string& name, double value, bool ignoreIfExists)
{
    if (mDoubleConstants.contains(name))
    {
        if (ignoreIfExists)
            return;
        NORVANE_THROW("Double constant " + name + "already exists !");
    }
    mDoubleConstants.emplace(name, value);
}

void BasicShared::SetSyntaxVersion(int32_t version)
{
    mSyntaxVersion = version;
    mBracketConstants = version > 1;
}

std::string BasicShared::SubstituteConstants(const std::string& text) const
{
    if (mBracketConstants)
        return stlutils::ReplaceConstants(text, mStringConstants);
    return stlutils::ReplaceConstantNames(text, mStringConstants);
}

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
