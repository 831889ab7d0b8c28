// Fixture of the tests that read single content-file elements (item lists, mappings, constants)
// with ContentLoader's static readers: a parsing context over an empty descriptor table, a
// descriptor named by the test, and every parsed XML document kept alive for the whole test, so
// nodes from earlier texts stay valid. ThrownText reports what a read throws.
//
//     class ContentLoaderMappingsTest : public ContentElementFixture { ... };
//     ContentLoader::ReadMappingTables(Parse("<r>...</r>"), mContext);
//
// Test support only; single-threaded.
#pragma once

#include "basictools/xml/XMLDocument.h"
#include "basictools/xml/XMLTools.h"
#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"
#include "wrapperlib/src/Params/InstrumentParamDesc.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Norvane::WrapperLib::testing {

// The text of the exception `action` throws ("" when it throws none).
inline std::string ThrownText(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return {};
}

// Parsed XML documents, all alive until the owner goes.
class XmlDocuments
{
public:
    xml_tools::Node* Parse(const std::string& xml)
    {
        mDocuments.push_back(xml_tools::ParseString(xml, false));
        return mDocuments.back()->GetRoot();
    }

private:
    std::vector<std::unique_ptr<XMLDocument>> mDocuments;
};

class ContentElementFixture : public ::testing::Test
{
protected:
    xml_tools::Node* Parse(const std::string& xml) { return mDocuments.Parse(xml); }

    InstrumentParamDesc mDescriptors;
    ContentLoader::ParsingContext mContext{&mDescriptors, nullptr};
    ParamDescriptor mDescriptor;
    XmlDocuments mDocuments;
};

} // namespace Norvane::WrapperLib::testing
