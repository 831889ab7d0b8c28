#include "wrapperlib/src/actions/ModMatrixManager.h"

#include "basictools/stlutils/CException.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/Params/ParamInterface.h"
#include "wrapperlib/src/actions/IParamActionHost.h"
#include "wrapperlib/src/actions/QuietGate.h"

#include <algorithm>
#include <cmath>

namespace Norvane::WrapperLib {

namespace {

namespace XMLUtils = JuceNorvaneLib::XMLUtils;

constexpr float kUnroutedEngineAmount = 0.5f;

// The "param" of a child, taken as written (no constant substitution), resolved.
uint32_t ResolveParamAttribute(const xml_tools::Node& child, const ParamIdResolverFunction& resolver)
{
    const xml_tools::Attribute* attribute = XMLUtils::GetAttribute("param", &child, nullptr);
    if (!attribute)
        NORVANE_THROW("Attribute (param) required not defined");
    return static_cast<uint32_t>(resolver(std::string(attribute->value(), attribute->value_size())));
}

uint32_t ResolveFirstChild(const xml_tools::Node& element, const std::string& name,
                           const ParamIdResolverFunction& resolver)
{
    const xml_tools::Node* child = XMLUtils::FirstChildNamed(element, name);
    if (!child)
        NORVANE_THROW("[ModMatrixManager] node " + name + " missing");
    return ResolveParamAttribute(*child, resolver);
}

} // namespace

std::unique_ptr<ModMatrixManager> ModMatrixManager::Create(xml_tools::Node& element,
                                                           const ParamIdResolverFunction& resolver,
                                                           IParamActionHost& host,
                                                           JuceNorvaneLib::DeclarativeUI::SShared& shared)
{
    const auto& constants = shared.GetDoubleConstants();
    const auto readCount = [&](const char* name, const xml_tools::Node* node) {
        return XMLUtils::GetRequiredBoundedAttribute<unsigned>(name, node, nullptr, constants, "", 4294967295u);
    };
    Layout layout;
    layout.mRows = readCount("nb-rows", &element);
    layout.mColumns = readCount("nb-cols", &element);
    layout.mEngineSources = readCount("engine-src", &element);
    layout.mEngineDestinations = readCount("engine-dest", &element);
    layout.mFirstEngineAmountId = ResolveFirstChild(element, "first_amount", resolver);
    layout.mFirstRowSelectorId = ResolveFirstChild(element, "first_gui_src", resolver);
    layout.mFirstColumnSelectorId = ResolveFirstChild(element, "first_gui_dest", resolver);

    // Runs of cells fill the rows left to right; a run that wraps moves to the next row, and every
    // run ends by moving one row further.
    std::unordered_map<uint32_t, Cell> cellOfAmount;
    std::unordered_map<uint32_t, uint32_t> amountOfCell;
    uint32_t row = 0;
    uint32_t column = 0;
    bool hasRuns = false;
    for (xml_tools::Node* run = XMLUtils::FirstChildNamed(element, "gui_amounts"); run;
         run = run->next_sibling("gui_amounts"))
    {
        hasRuns = true;
        const uint32_t count = readCount("nb_amounts", run);
        const uint32_t firstAmount = ResolveParamAttribute(*run, resolver);
        row = XMLUtils::GetBoundedAttribute<unsigned>("source_index", run, nullptr, row, constants, 4294967295u);
        column = XMLUtils::GetBoundedAttribute<unsigned>("dest_index", run, nullptr, column, constants, 4294967295u);
        for (uint32_t m = 0; m < count; ++m)
        {
            cellOfAmount.try_emplace(firstAmount + m, Cell{row, column});
            amountOfCell.try_emplace(row * layout.mColumns + column, firstAmount + m);
            if (column + 1 < layout.mColumns)
                ++column;
            else
            {
                column = 0;
                ++row;
            }
        }
        ++row;
    }
    if (!hasRuns)
        NORVANE_THROW("[ModMatrixManager] must declare at least one gui_amounts node");

    std::unique_ptr<ModMatrixManager> manager(
        new ModMatrixManager(host, layout, std::move(cellOfAmount), std::move(amountOfCell)));
    IParamManager& params = host.GetParamManager();
    for (uint32_t r = 0; r < layout.mRows; ++r)
        params.AddParamListener(layout.mFirstRowSelectorId + r, manager.get());
    for (uint32_t c = 0; c < layout.mColumns; ++c)
        params.AddParamListener(layout.mFirstColumnSelectorId + c, manager.get());
    for (const auto& [amountId, cell] : manager->mCellOfAmount)
        params.AddParamListener(amountId, manager.get());
    manager->mPresetManager = host.GetPresetManager();
    if (manager->mPresetManager)
        manager->mPresetManager->AddListener(manager.get());

    const uint32_t engineAmountCount = layout.mEngineSources * layout.mEngineDestinations;
    for (uint32_t i = 0; i < engineAmountCount; ++i)
        if (params.GetDescriptor(layout.mFirstEngineAmountId + i).mFlags.Has(ParamFlag::SavedInPreset))
            NORVANE_THROW("[ModMatrixManager] engine amounts parameter must not be saved in preset. Use "
                          "notsedmodified=1");
    manager->mReady = true;
    return manager;
}

ModMatrixManager::ModMatrixManager(IParamActionHost& host, const Layout& layout,
                                   std::unordered_map<uint32_t, Cell> cellOfAmount,
                                   std::unordered_map<uint32_t, uint32_t> amountOfCell)
    : mHost(host)
    , mLayout(layout)
    , mRowSelections(layout.mRows)
    , mColumnSelections(layout.mColumns)
    , mCellOfAmount(std::move(cellOfAmount))
    , mAmountOfCell(std::move(amountOfCell))
{
}

ModMatrixManager::~ModMatrixManager()
{
    if (mPresetManager)
        mPresetManager->RemoveListener(this);
}

uint32_t ModMatrixManager::GetEngineAmountParamId(uint32_t engineSource, uint32_t engineDestination) const
{
    if (engineSource >= mLayout.mEngineSources)
        NORVANE_THROW("[ModMatrixManager] out of range src index.");
    if (engineDestination >= mLayout.mEngineDestinations)
        NORVANE_THROW("[ModMatrixManager] out of range dest index.");
    return mLayout.mFirstEngineAmountId + engineDestination * mLayout.mEngineSources + engineSource;
}

MatrixSelection ModMatrixManager::SelectionOf(float value, uint32_t count)
{
    const double scaled = std::trunc((static_cast<double>(count) + 1.0) * static_cast<double>(value));
    const double slice = std::isnan(scaled) ? 0.0 : std::clamp(scaled, 0.0, static_cast<double>(count));
    if (slice == 0.0)
        return {};
    return {static_cast<int32_t>(slice) - 1, true};
}

void ModMatrixManager::ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin)
{
    if (!mReady || IsQuietGateClosed(mHost, origin, kSystemChanges))
        return;

    if (paramId >= mLayout.mFirstRowSelectorId && paramId - mLayout.mFirstRowSelectorId < mLayout.mRows)
        SelectSource(paramId - mLayout.mFirstRowSelectorId, value.GetFloat());
    else if (paramId >= mLayout.mFirstColumnSelectorId && paramId - mLayout.mFirstColumnSelectorId < mLayout.mColumns)
        SelectDestination(paramId - mLayout.mFirstColumnSelectorId, value.GetFloat());
    else if (const auto cell = mCellOfAmount.find(paramId); cell != mCellOfAmount.end())
        UpdateEngineAmount(cell->second.mRow, cell->second.mColumn);
}

void ModMatrixManager::SelectSource(uint32_t row, float value)
{
    const MatrixSelection old = mRowSelections[row];
    mRowSelections[row] = SelectionOf(value, mLayout.mEngineSources);
    const auto same = std::count(mRowSelections.begin(), mRowSelections.end(), old);

    for (uint32_t column = 0; column < mLayout.mColumns; ++column)
    {
        const MatrixSelection& destination = mColumnSelections[column];
        if (!destination.mValid)
            continue;
        if (old.mValid)
        {
            // Nobody routes the old source any more: back to neutral; otherwise the remaining rows
            // of that source decide.
            if (same == 0)
                WriteEngineAmount(static_cast<uint32_t>(old.mEngineIndex),
                                  static_cast<uint32_t>(destination.mEngineIndex), kUnroutedEngineAmount);
            else
                for (uint32_t other = 0; other < mLayout.mRows; ++other)
                    if (mRowSelections[other] == old)
                        UpdateEngineAmount(other, column);
        }
        if (mRowSelections[row].mValid)
            UpdateEngineAmount(row, column);
    }
}

void ModMatrixManager::SelectDestination(uint32_t column, float value)
{
    const MatrixSelection old = mColumnSelections[column];
    mColumnSelections[column] = SelectionOf(value, mLayout.mEngineDestinations);
    const auto same = std::count(mColumnSelections.begin(), mColumnSelections.end(), old);

    for (uint32_t row = 0; row < mLayout.mRows; ++row)
    {
        const MatrixSelection& source = mRowSelections[row];
        if (!source.mValid)
            continue;
        if (old.mValid)
        {
            if (same == 0)
                WriteEngineAmount(static_cast<uint32_t>(source.mEngineIndex), static_cast<uint32_t>(old.mEngineIndex),
                                  kUnroutedEngineAmount);
            else
                for (uint32_t other = 0; other < mLayout.mColumns; ++other)
                    if (mColumnSelections[other] == old)
                        UpdateEngineAmount(row, other);
        }
        if (mColumnSelections[column].mValid)
            UpdateEngineAmount(row, column);
    }
}

void ModMatrixManager::UpdateEngineAmount(uint32_t row, uint32_t column)
{
    if (row >= mLayout.mRows || column >= mLayout.mColumns)
        return;
    const MatrixSelection& source = mRowSelections[row];
    const MatrixSelection& destination = mColumnSelections[column];
    if (!source.mValid || !destination.mValid)
        return;

    IParamManager& params = mHost.GetParamManager();
    double sum = 0.0;
    for (uint32_t i = 0; i < mLayout.mRows; ++i)
    {
        if (!(mRowSelections[i] == source))
            continue;
        for (uint32_t j = 0; j < mLayout.mColumns; ++j)
        {
            if (!(mColumnSelections[j] == destination))
                continue;
            const auto amount = mAmountOfCell.find(i * mLayout.mColumns + j);
            if (amount == mAmountOfCell.end())
                continue;
            const ParamValue& value = params.GetParamInterface(amount->second).GetValue();
            if (value.IsFloat())
                sum += params.GetDescriptor(amount->second).mMapping.MapForward(value.GetFloat());
        }
    }
    const auto engineAmount = static_cast<float>(std::clamp((sum + 1.0) * 0.5, 0.0, 1.0));
    WriteEngineAmount(static_cast<uint32_t>(source.mEngineIndex), static_cast<uint32_t>(destination.mEngineIndex),
                      engineAmount);
}

void ModMatrixManager::WriteEngineAmount(uint32_t engineSource, uint32_t engineDestination, float value)
{
    mHost.GetParamManager().SetParamValue(kOriginBookkeeping, GetEngineAmountParamId(engineSource, engineDestination),
                                          ParamValue(value));
}

float ModMatrixManager::SelectorValue(uint32_t selectorId) const
{
    return mHost.GetParamManager().GetParamInterface(selectorId).GetValue().GetFloat();
}

void ModMatrixManager::OnPresetChanged()
{
    RebuildFromParameters();
}

void ModMatrixManager::RebuildFromParameters()
{
    for (uint32_t source = 0; source < mLayout.mEngineSources; ++source)
        for (uint32_t destination = 0; destination < mLayout.mEngineDestinations; ++destination)
            WriteEngineAmount(source, destination, kUnroutedEngineAmount);

    for (uint32_t row = 0; row < mLayout.mRows; ++row)
        mRowSelections[row] = SelectionOf(SelectorValue(mLayout.mFirstRowSelectorId + row), mLayout.mEngineSources);
    for (uint32_t column = 0; column < mLayout.mColumns; ++column)
        mColumnSelections[column] =
            SelectionOf(SelectorValue(mLayout.mFirstColumnSelectorId + column), mLayout.mEngineDestinations);

    for (const auto& [amountId, cell] : mCellOfAmount)
        UpdateEngineAmount(cell.mRow, cell.mColumn);
}

} // namespace Norvane::WrapperLib
