// ProcessorDescriptors: the process-wide registry of the engine processors that the instrument's
// content file names (its "processor" nodes): for each, the engine library that provides it, its
// instance name and whether it is the main processor.
//
//     auto* registry = ProcessorDescriptors::GetInstance();
//     const ProcessorDescriptor& main = registry->GetMainDescriptor();
//     if (main.mProcessorId < 0) ...            // none: the default descriptor
//
// The content loader appends descriptors while it reads the primary instrument's content file;
// nothing is ever changed or removed, so position and id stay equal. Lookups return references
// that stay valid while the registry does not grow; a failed lookup logs (category "description",
// level error) and returns the default descriptor (empty type and name, id -1, not main).
//
// Threading: no lock. Written only on the thread that reads the primary content file (under that
// file's read lock), afterwards only read. Creating the singleton is safe from any thread.
#pragma once

#include "basictools/log/CSingleton.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::WrapperLib {

struct ProcessorDescriptor
{
    // Path of the engine library, as the content file builds it ("libpath64" + "\" + "libname" +
    // ".dll"); the engine manager maps it to this platform's library when it resolves it.
    std::string mProcessorType;
    std::string mProcessorInstanceName;
    int32_t mProcessorId = -1;
    bool mIsMain = false;
};

class ProcessorDescriptors : public CSingleton<ProcessorDescriptors>
{
public:
    ProcessorDescriptors() = default;
    ~ProcessorDescriptors() override = default;

    // Appends {type, name, next id, main}. An empty type or name logs "empty id or type of
    // descriptor" and adds nothing (false).
    bool AddDescriptor(const std::string& type, const std::string& instanceName, bool isMain);

    // The descriptor at `index`; out of range logs "parameter not found".
    const ProcessorDescriptor& GetDescriptor(int32_t index) const;
    // The first descriptor with exactly this instance name; none logs
    // "ProcessorDescriptors: processor not found: " + name.
    const ProcessorDescriptor& FindDescriptor(const std::string& instanceName) const;
    // The first main descriptor; none logs "ProcessorDescriptors: main processor not found.".
    const ProcessorDescriptor& GetMainDescriptor() const;
    // True when a descriptor has exactly this instance name (no log).
    bool HasInstance(const std::string& instanceName) const;

    // One line per descriptor: "ProcessorDescriptor idx<i> Type:<type> Name:<name> Id:<id>\n".
    std::string ToString() const;

    size_t GetCount() const { return mDescriptorList.size(); }
    const std::vector<ProcessorDescriptor>& GetDescriptors() const { return mDescriptorList; }
    const ProcessorDescriptor& GetDefaultDescriptor() const { return mDefaultDescriptor; }

private:
    std::vector<ProcessorDescriptor> mDescriptorList;
    const ProcessorDescriptor mDefaultDescriptor;
};

} // namespace Norvane::WrapperLib
