// IProductInformationSource: answers what is known about a product (its links to resources, the
// questions and answers, the overview and the purchase page) as a JSON value. The preset manager
// will provide it; until then anything that can answer may implement it.
//
// Called on the message thread.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace Norvane::JuceNorvaneLib {

class IProductInformationSource
{
public:
    virtual ~IProductInformationSource() = default;
    // The product information of `productId`, or nothing when there is no answer.
    virtual std::optional<nlohmann::json> GetProductInformation(uint32_t productId) const = 0;
};

} // namespace Norvane::JuceNorvaneLib
