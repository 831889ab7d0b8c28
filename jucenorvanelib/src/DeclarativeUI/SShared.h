// SShared: the shared parsing context of one build from XML (a layout, or an instrument's actions
// file with its includes): the constants declared so far, the file's syntax version, and what the
// readers of that build need to reach (slot, resources folder, parameter controllers, parameter
// ids).
//
//     DeclarativeUI::SShared shared;
//     shared.SetSyntaxVersion(2);
//     shared.AddStringConstant("Osc", "Oscillator 1", false);
//     std::string name = shared.SubstituteConstants("${Osc} Level");   // "Oscillator 1 Level"
//
// `BasicShared` holds the constant tables and their rules; `SShared` adds the build's context. A
// context is made for one build and destroyed after it; nothing keeps it.
//
// Threading: used by the one thread that runs the build.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

class IParameterControllerGenerator;

class BasicShared
{
public:
    using StringConstants = std::map<std::string, std::string>;
    using DoubleConstants = std::unordered_map<std::string, double>;

    virtual ~BasicShared() = default;

    // Under syntax version 1 a name that contains, or is contained in, another string constant's
    // name throws CException "Conflict in constant names (one is a substring of the other): <name>
    // vs <other> " (the first such name in sorted order; trailing blank), whatever `ignoreIfExists`
    // says. An existing name throws "String constant <name> already exists !" unless
    // `ignoreIfExists`, which keeps the old value.
    void AddStringConstant(const std::string& name, const std::string& value, bool ignoreIfExists);
    // An existing name throws "Double constant <name>already exists !" unless `ignoreIfExists`,
    // which keeps the old value.
    void AddDoubleConstant(const std::string& name, double value, bool ignoreIfExists);

    // Syntax 1: string constants are written by their bare names; 2 and above: as "${name}".
    void SetSyntaxVersion(int32_t version);
    int32_t GetSyntaxVersion() const { return mSyntaxVersion; }
    bool UsesBracketConstants() const { return mBracketConstants; }

    // The text with the string constants substituted by the syntax version:
    // stlutils::ReplaceConstants (which throws for unknown names and unbalanced braces) or its
    // bare-name twin stlutils::ReplaceConstantNames.
    std::string SubstituteConstants(const std::string& text) const;

    const StringConstants& GetStringConstants() const { return mStringConstants; }
    const DoubleConstants& GetDoubleConstants() const { return mDoubleConstants; }
    const std::map<std::string, uint32_t>& GetColourConstants() const { return mColourConstants; }

private:
    StringConstants mStringConstants;
    std::map<std::string, uint32_t> mColourConstants; // ARGB
    DoubleConstants mDoubleConstants;
    int32_t mSyntaxVersion = 1;
    bool mBracketConstants = false;
};

class SShared : public BasicShared
{
public:
    // A parameter name to its global id; -1 when the slot's instrument has no such parameter.
    using ParamIdResolver = std::function<int32_t(const std::string&)>;

    uint32_t mSlotIndex = 0;
    std::string mResourcesFolder;
    // Not owned; null when the build creates no parameter controllers.
    IParameterControllerGenerator* mParameterControllerGenerator = nullptr;
    ParamIdResolver mParamIdResolver;
};

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
