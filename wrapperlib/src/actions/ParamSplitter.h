// ParamSplitter ("param_splitter" in the actions file): lets one discrete parameter (the source)
// drive several others. The index of the source's value is read as a bit field; the first case
// whose bit pattern matches it computes its target's value from named bit groups of the index.
//
//     <param_splitter param="Mode">
//       <case bit_pattern="1?ab" param="Wave" value="_a_ * 2 + _b_"/>
//       <case bit_pattern="0?aa" param="Range" value="_a_" merge="1"/>
//     </param_splitter>
//
// A pattern has up to 32 characters, the first standing for the most significant bit: "0" and "1"
// fix a bit, "?" leaves it free, any other character names a variable whose characters must be
// adjacent. The value expression sees each variable c as the number "_c_"; "INV" writes the
// complement of the target's current value. A "merge" case also works backwards: an edit of its
// target writes the target's index into the case's variable and moves the source there.
//
// Every write carries the splitter's private origin; it ignores its own writes and origin 6.
// An expression that fails while the source changes is logged and writes nothing.
//
// Threading: created on the thread that reads the actions file; notified on the message thread.
#pragma once

#include "basictools/xml/XMLTools.h"
#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/actions/ParamIdResolver.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
class SShared;
}

namespace Norvane::WrapperLib {

class IParamActionHost;

// A parsed "bit_pattern".
struct BitPattern
{
    // The bits [mLowestBit, mEndBit) of the index that a variable stands for.
    struct BitRange
    {
        uint64_t mLowestBit = 0;
        uint64_t mEndBit = 0;
        bool operator==(const BitRange&) const = default;
    };

    uint32_t mValueBits = 0;  // bits fixed to 1
    uint32_t mMaskBits = 0;   // bits fixed to 0 or 1
    std::map<char, BitRange> mVariables;
};

struct SplitterCase
{
    uint32_t mTargetId = 0xFFFFFFFFu;  // all ones when the name did not resolve
    std::string mValueExpression;
    BitPattern mPattern;
    bool mMerge = false;
};

class ParamSplitter : public IParamAction
{
public:
    // Throws CException for the element's errors (unknown or non-discrete source, unknown child,
    // bad patterns, merge rules, missing attributes).
    static std::unique_ptr<ParamSplitter> Create(xml_tools::Node& element, const ParamIdResolverFunction& resolver,
                                                 IParamActionHost& host,
                                                 JuceNorvaneLib::DeclarativeUI::SShared& shared);

    // Throws CException for a pattern longer than 32 characters or a variable that is not
    // contiguous.
    static BitPattern ParseBitPattern(const std::string& pattern);

    // The value index of a discrete parameter with `count` values for the normalised `value`.
    static int64_t ValueIndex(float value, size_t count);

    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override;

    uint32_t GetSourceId() const { return mSourceId; }
    const std::vector<SplitterCase>& GetCases() const { return mCases; }
    uint32_t GetOrigin() const { return mOrigin; }

    // The value that the source's normalised `sourceValue` writes, with its target; empty when no
    // case matches. Throws CException when the case's expression fails.
    std::optional<std::pair<uint32_t, float>> ComputeCaseResult(float sourceValue) const;

private:
    ParamSplitter(uint32_t sourceId, std::vector<SplitterCase> cases, IParamActionHost& host);

    void MergeBack(const SplitterCase& splitterCase, float targetValue);

    uint32_t mSourceId;
    std::vector<SplitterCase> mCases;
    IParamActionHost& mHost;
    bool mWritingBack = false;
    uint32_t mOrigin = 0;
};

} // namespace Norvane::WrapperLib
