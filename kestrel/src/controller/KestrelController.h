// KestrelController: the product's plug-in object, the instances of the factory's audio module
// class. It is the wrapper's BaseController with the product's editor (its UI builder joins with
// the editor) and adds no member.
//
// Threading and lifetime: as BaseController's.
#pragma once

#include "wrapperlib/src/VST3/BaseController.h"

namespace Norvane::Kestrel {

class KestrelController : public WrapperLib::BaseController
{
public:
    KestrelController() = default;
    ~KestrelController() override;
};

} // namespace Norvane::Kestrel
