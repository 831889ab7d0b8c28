// XMLDataLoader ("xml_data_loader" in the actions file): turns the value of a discrete parameter
// into a block of routing bits for the engine. Each value names a data ("algorithm") file listing
// destinations and the sources connected to each; when the source parameter changes, the file of
// the selected value is read and its connections are packed into a 6-byte (48-bit) matrix that is
// written into a data parameter.
//
//     <xml_data_loader src="Algorithm" dest="Algorithm Routing">
//       <child path="algorithms/algo1.xml"/>
//       <child path="algorithms/algo2.xml"/>
//     </xml_data_loader>
//
// Data file: <rootnode><dest id="2"><src id="1"/><src id="6"/></dest></rootnode>. The connection
// of source s (from 1) to destination d sets bit d * 6 + (s - 1), bit 0 being the least
// significant bit of the first byte; a connection outside the 48 bits is ignored with an error
// line. Paths are found through the resource search list. A file that is missing, broken, or holds
// a "dest" or "src" without "id" leaves the destination parameter as it was (logged, except the
// missing id).
//
// Threading: created on the thread that reads the actions file; notified on the message thread.
#pragma once

#include "basictools/xml/XMLTools.h"
#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/actions/ParamIdResolver.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
class SShared;
}

namespace Norvane::WrapperLib {

class IParamActionHost;

class XMLDataLoader : public IParamAction
{
public:
    static constexpr size_t kRoutingBytes = 6;
    using RoutingBits = std::array<uint8_t, kRoutingBytes>;

    // Throws CException for a source that is not discrete, an unknown child, a "child" without
    // "path" and a number of found files that differs from the source's value count.
    static std::unique_ptr<XMLDataLoader> Create(xml_tools::Node& element, const ParamIdResolverFunction& resolver,
                                                 IParamActionHost& host,
                                                 JuceNorvaneLib::DeclarativeUI::SShared& shared);

    // The routing bits that the data file at `path` describes; empty when the file is missing or
    // broken, or when an id is missing (each logged but the last). Throws nothing.
    static std::optional<RoutingBits> ReadRoutingFile(const std::string& path);

    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override;

    const std::vector<std::string>& GetDataFiles() const { return mDataFiles; }

private:
    XMLDataLoader(uint32_t sourceId, uint32_t destinationId, std::vector<std::string> dataFiles,
                  IParamActionHost& host);

    uint32_t mSourceId;
    uint32_t mDestinationId;
    std::vector<std::string> mDataFiles;
    IParamActionHost& mHost;
    float mLastValue = -1.0f;
};

} // namespace Norvane::WrapperLib
