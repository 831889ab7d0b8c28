// ModMatrixManager ("modmatrixmanager" in the actions file): keeps the engine's full modulation
// amount table (one amount per engine source and destination) consistent with the editor's small
// matrix (rows with a source selector, columns with a destination selector, an amount per cell).
//
//     <modmatrixmanager nb-rows="4" nb-cols="4" engine-src="8" engine-dest="16">
//       <first_amount param="Engine Amount 0"/>
//       <first_gui_src param="Row Source 0"/>
//       <first_gui_dest param="Column Dest 0"/>
//       <gui_amounts param="Cell Amount 0" nb_amounts="16"/>
//     </modmatrixmanager>
//
// Every engine amount that some cells route equals (s + 1) / 2 clamped to [0, 1], s being the sum
// of the plain values of those cells' amounts; every other engine amount is held at 0.5. The
// engine amounts are derived values and must not be saved in presets. Engine amount ids, row
// selectors and column selectors are consecutive from their first ids; the engine amount of
// (source s, destination d) is the first + d * engine sources + s.
//
// A selector value v over n engine entries selects entry truncate((n + 1) * v) - 1: the lowest
// slice of the selector's range selects nothing. Changes are ignored while the system itself
// changes parameters (a preset load, a state restore, quiet origins, a busy slot); the preset
// manager's notification that ends every load (`OnPresetChanged`) rebuilds the whole table instead.
// It registers with the host's preset manager, when there is one, and leaves it when destroyed.
//
// It writes only the engine amounts, with origin 2. Threading: created on the thread that reads the
// actions file; notified on the message thread.
#pragma once

#include "basictools/xml/XMLTools.h"
#include "jucenorvanelib/src/Preset/IPresetManager.h"
#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/actions/ParamIdResolver.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
class SShared;
}

namespace Norvane::WrapperLib {

class IParamActionHost;

// The engine entry that one editor row or column selects.
struct MatrixSelection
{
    int32_t mEngineIndex = 0;
    bool mValid = false;

    bool operator==(const MatrixSelection& other) const
    {
        return mValid == other.mValid && (!mValid || mEngineIndex == other.mEngineIndex);
    }
};

class ModMatrixManager : public IParamAction, public JuceNorvaneLib::IPresetManager::IListener
{
public:
    struct Cell
    {
        uint32_t mRow = 0;
        uint32_t mColumn = 0;
    };

    struct Layout
    {
        uint32_t mRows = 0;
        uint32_t mColumns = 0;
        uint32_t mEngineSources = 0;
        uint32_t mEngineDestinations = 0;
        uint32_t mFirstEngineAmountId = 0;
        uint32_t mFirstRowSelectorId = 0;
        uint32_t mFirstColumnSelectorId = 0;
    };

    // Throws CException for missing attributes or children, an element without "gui_amounts" and
    // an engine amount saved in presets.
    static std::unique_ptr<ModMatrixManager> Create(xml_tools::Node& element, const ParamIdResolverFunction& resolver,
                                                    IParamActionHost& host,
                                                    JuceNorvaneLib::DeclarativeUI::SShared& shared);

    ~ModMatrixManager() override;

    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override;

    // ----- IPresetManager::IListener -----
    // The end of a preset load: rebuilds every engine amount from the editor's selectors and
    // amounts, whatever the loading flags say.
    void OnPresetChanged() override;

    void RebuildFromParameters();

    // Throws CException "[ModMatrixManager] out of range src index." / "... dest index.".
    uint32_t GetEngineAmountParamId(uint32_t engineSource, uint32_t engineDestination) const;

    // The selection of a selector value over `count` engine entries.
    static MatrixSelection SelectionOf(float value, uint32_t count);

    const Layout& GetLayout() const { return mLayout; }
    const MatrixSelection& GetRowSelection(uint32_t row) const { return mRowSelections.at(row); }
    const MatrixSelection& GetColumnSelection(uint32_t column) const { return mColumnSelections.at(column); }
    const std::unordered_map<uint32_t, Cell>& GetCellOfAmount() const { return mCellOfAmount; }
    const std::unordered_map<uint32_t, uint32_t>& GetAmountOfCell() const { return mAmountOfCell; }

private:
    ModMatrixManager(IParamActionHost& host, const Layout& layout, std::unordered_map<uint32_t, Cell> cellOfAmount,
                     std::unordered_map<uint32_t, uint32_t> amountOfCell);

    void SelectSource(uint32_t row, float value);
    void SelectDestination(uint32_t column, float value);
    void UpdateEngineAmount(uint32_t row, uint32_t column);
    void WriteEngineAmount(uint32_t engineSource, uint32_t engineDestination, float value);
    float SelectorValue(uint32_t selectorId) const;

    IParamActionHost& mHost;
    JuceNorvaneLib::IPresetManager* mPresetManager = nullptr;  // not owned; outlives the actions
    Layout mLayout;
    std::vector<MatrixSelection> mRowSelections;
    std::vector<MatrixSelection> mColumnSelections;
    std::unordered_map<uint32_t, Cell> mCellOfAmount;
    std::unordered_map<uint32_t, uint32_t> mAmountOfCell;
    bool mReady = false;
};

} // namespace Norvane::WrapperLib
