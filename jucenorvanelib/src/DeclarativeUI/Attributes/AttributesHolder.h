// AttributesHolder: the base of every object whose attributes can be read, written and copied by
// name (drawables, components, widgets).
//
// A holder stores nothing for this purpose: its class describes its attributes in one
// AttributeTable, built once and shared by every object of the class, whose getters and setters
// reach the object's ordinary fields and functions. A class returns its table from
// GetAttributeSchema, built like this:
//
//     const AttributeTable& MyWidget::GetAttributeSchema() const
//     {
//         static const AttributeTable table = std::move(
//             AttributeTable("mywidget", Base::GetAttributeSchema())   // the base's table, not virtual
//                 .AddMember("gap", &MyWidget::mGap, 0)
//                 .AddAccessors("on", &MyWidget::IsOn, &MyWidget::SetOn, false));
//         return table;
//     }
//
// The function-local static is built under the runtime's thread-safe one-time initialisation and
// is only read afterwards.
//
// Reading or writing an attribute by name: GetAttributeSchema().GetAttributeDefinition(name) and
// call its getter with the holder, or its setter with the holder and a value.
//
// Threading: getters, setters and CopyAttributesFrom run on the caller's thread (the GUI thread for
// components) and take no lock.
#pragma once

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

class AttributeTable;

class AttributesHolder
{
public:
    virtual ~AttributesHolder() = default;

    // The table of this object's class.
    virtual const AttributeTable& GetAttributeSchema() const = 0;

    // Copies into this holder every copyable attribute of `source` whose value differs from this
    // holder's, through this holder's setters. Between objects of one class every attribute of the
    // table is visited; between classes only those that both tables hold with the same type.
    // Attributes marked notCopied are skipped; readOnly ones are not. Nothing is caught: a failing
    // getter or setter leaves the attributes handled before it with their new values.
    void CopyAttributesFrom(const AttributesHolder& source);

protected:
    AttributesHolder() = default;
    AttributesHolder(const AttributesHolder&) = default;
    AttributesHolder& operator=(const AttributesHolder&) = default;
};

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
