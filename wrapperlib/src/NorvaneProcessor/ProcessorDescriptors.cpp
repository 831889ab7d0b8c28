#include "wrapperlib/src/NorvaneProcessor/ProcessorDescriptors.h"

#include "basictools/log/CLog.h"

#include <locale>
#include <sstream>

namespace Norvane::WrapperLib {

namespace {
constexpr const char* kCategory = "description";
}

bool ProcessorDescriptors::AddDescriptor(const std::string& type, const std::string& instanceName, bool isMain)
{
    if (type.empty() || instanceName.empty())
    {
        CLog::Log(kCategory, CLog::Error, "empty id or type of descriptor");
        return false;
    }
    ProcessorDescriptor descriptor;
    descriptor.mProcessorType = type;
    descriptor.mProcessorInstanceName = instanceName;
    descriptor.mProcessorId = static_cast<int32_t>(mDescriptorList.size());
    descriptor.mIsMain = isMain;
    mDescriptorList.push_back(std::move(descriptor));
    return true;
}

const ProcessorDescriptor& ProcessorDescriptors::GetDescriptor(int32_t index) const
{
    if (index >= 0 && static_cast<size_t>(index) < mDescriptorList.size())
        return mDescriptorList[static_cast<size_t>(index)];
    CLog::Log(kCategory, CLog::Error, "parameter not found");
    return mDefaultDescriptor;
}

const ProcessorDescriptor& ProcessorDescriptors::FindDescriptor(const std::string& instanceName) const
{
    for (const ProcessorDescriptor& descriptor : mDescriptorList)
        if (descriptor.mProcessorInstanceName == instanceName)
            return descriptor;
    CLog::Log(kCategory, CLog::Error, "ProcessorDescriptors: processor not found: ", instanceName);
    return mDefaultDescriptor;
}

const ProcessorDescriptor& ProcessorDescriptors::GetMainDescriptor() const
{
    for (const ProcessorDescriptor& descriptor : mDescriptorList)
        if (descriptor.mIsMain)
            return descriptor;
    CLog::Log(kCategory, CLog::Error, "ProcessorDescriptors: main processor not found.");
    return mDefaultDescriptor;
}

bool ProcessorDescriptors::HasInstance(const std::string& instanceName) const
{
    for (const ProcessorDescriptor& descriptor : mDescriptorList)
        if (descriptor.mProcessorInstanceName == instanceName)
            return true;
    return false;
}

std::string ProcessorDescriptors::ToString() const
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    for (size_t index = 0; index < mDescriptorList.size(); ++index)
    {
        const ProcessorDescriptor& descriptor = mDescriptorList[index];
        text << "ProcessorDescriptor idx" << index << " Type:" << descriptor.mProcessorType
             << " Name:" << descriptor.mProcessorInstanceName << " Id:" << descriptor.mProcessorId << "\n";
    }
    return text.str();
}

} // namespace Norvane::WrapperLib
