#include "kestrel/src/controller/KestrelController.h"

namespace Norvane::Kestrel {

KestrelController::~KestrelController() = default;

} // namespace Norvane::Kestrel
