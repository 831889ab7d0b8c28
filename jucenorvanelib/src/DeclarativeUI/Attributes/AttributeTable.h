// AttributeTable: the table of named, typed attributes of one class of AttributesHolder, built once
// per class and shared by all its objects (see AttributesHolder.h for the pattern).
//
// A derived class's table starts as a copy of its base class's table (the two-argument
// constructor); adding a name that is already present replaces that whole definition, which is how
// a class overrides an inherited attribute. Each builder returns the table so that a class writes
// its table as one chain.
//
// The owner of an attribute is the object that holds the member or the functions it uses. When the
// owner class derives from AttributesHolder, the holder is turned into the owner by a static
// downcast; when the owner is a mixin class combined into the holder's class, by a dynamic cast
// that throws std::bad_cast for a holder that does not have the mixin.
//
// Builders:
// - AddMember(name, &Owner::member[, default]): bool, int, unsigned, float and std::string members.
//   The setter converts first (conversion errors propagate, the member keeps its value), then
//   stores only a changed value and repaints the holder when it is a juce::Component (not for
//   members of a mixin). The string getter hands out a StringRef to the member.
// - AddAccessors(name, &Owner::Get, &Owner::Set[, default]): bool, int and juce::Colour accessors.
//   The setter calls the owner's function on every write and never repaints.
// - AddComponentFunctions(name, get, set, default): bool functions of the holder seen as a
//   juce::Component (std::bad_cast when it is not one).
// - AddNested(prefix, &Owner::member, memberTable): every attribute of the member's table under
//   prefix + its name; reads and writes go through the member's own table at call time, so a member
//   of a derived class answers with its own definitions.
// - AddAttribute(name, value): a fixed read-only value, never copied; writes are ignored.
// - AddStringAttribute<Owner>(name): an image path kept in the owner's image map (GetImagePath,
//   SetImage).
//
// Lookups take a std::string_view and build no string.
//
// Threading: built under the one-time initialisation of a function-local static, read-only
// afterwards; reading takes no lock.
#pragma once

#include "basictools/stlutils/Fnv1aHash.h"
#include "jucenorvanelib/src/DeclarativeUI/Attributes/AttributeDefinition.h"
#include "jucenorvanelib/src/DeclarativeUI/Attributes/AttributesHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

namespace AttributeOwner {

// Whether Owner is reached from a holder by a static downcast (false: by a dynamic cast, as a mixin).
template <class Owner>
constexpr bool kIsDownCast = requires(AttributesHolder& holder) { static_cast<Owner&>(holder); };

template <class Owner>
Owner& From(AttributesHolder& holder)
{
    if constexpr (kIsDownCast<Owner>)
        return static_cast<Owner&>(holder);
    else
        return dynamic_cast<Owner&>(holder);
}

template <class Owner>
const Owner& From(const AttributesHolder& holder)
{
    if constexpr (kIsDownCast<Owner>)
        return static_cast<const Owner&>(holder);
    else
        return dynamic_cast<const Owner&>(holder);
}

// Repaints the holder when it is a juce::Component; any other holder is left alone.
void RepaintIfComponent(AttributesHolder& holder);

// The AttributesHolder that a member holds: the member itself, or what a (smart) pointer points at.
// A null pointer throws std::logic_error naming the attribute.
[[noreturn]] void ThrowNullNested(std::string_view attributeName);

template <class Member>
auto& Nested(Member& member, std::string_view attributeName)
{
    if constexpr (std::is_base_of_v<AttributesHolder, std::remove_const_t<Member>>)
        return member;
    else
    {
        if (member == nullptr)
            ThrowNullNested(attributeName);
        return *member;
    }
}

} // namespace AttributeOwner

class AttributeTable
{
public:
    // Keyed by name; looked up by std::string_view without building a string.
    using Definitions = std::unordered_map<std::string, AttributeDefinition, stlutils::NameHash, std::equal_to<>>;

    // An empty table.
    explicit AttributeTable(std::string tableName) : name(std::move(tableName)) {}
    // A copy of a base class's table under the derived class's name.
    AttributeTable(std::string tableName, const AttributeTable& base)
        : name(std::move(tableName)), definitions(base.definitions)
    {
    }

    // Lower-case name of the class the table describes ("smartcomponent").
    std::string name;
    // Attribute name (exact, case-sensitive) -> definition.
    Definitions definitions;

    // Throws std::out_of_range "attribute <name> not found." when absent.
    const AttributeDefinition& GetAttributeDefinition(std::string_view attributeName) const;
    // Null when absent, for callers that report a missing name themselves.
    const AttributeDefinition* FindAttributeDefinition(std::string_view attributeName) const noexcept;

    // Adds the definition, or replaces the one of that name.
    AttributeTable& Add(std::string_view attributeName, AttributeDefinition definition);

    // ----- members -----

    template <class Owner>
    AttributeTable& AddMember(std::string_view attributeName, bool Owner::*member, bool defaultValue)
    {
        return AddConvertedMember(attributeName, member, AttributeType::Bool, defaultValue,
                                  [](const AttributeValue& value) { return value.ToBool(); });
    }

    template <class Owner>
    AttributeTable& AddMember(std::string_view attributeName, int Owner::*member, int defaultValue)
    {
        return AddConvertedMember(attributeName, member, AttributeType::Int, defaultValue,
                                  [](const AttributeValue& value) { return value.ToInt(); });
    }

    template <class Owner>
    AttributeTable& AddMember(std::string_view attributeName, unsigned Owner::*member, unsigned defaultValue)
    {
        return AddConvertedMember(attributeName, member, AttributeType::Unsigned, defaultValue,
                                  [](const AttributeValue& value) { return value.ToUnsigned(); });
    }

    template <class Owner>
    AttributeTable& AddMember(std::string_view attributeName, float Owner::*member, float defaultValue)
    {
        return AddConvertedMember(attributeName, member, AttributeType::Float, defaultValue,
                                  [](const AttributeValue& value) { return value.ToFloat(); });
    }

    template <class Owner>
    AttributeTable& AddMember(std::string_view attributeName, std::string Owner::*member)
    {
        AttributeDefinition definition{AttributeType::String, AttributeValue(std::string())};
        definition.getter = [member](const AttributesHolder& holder) {
            return AttributeValue::Ref(AttributeOwner::From<Owner>(holder).*member);
        };
        definition.setter = [member](AttributesHolder& holder, const AttributeValue& value) {
            const std::string& text = value.ToText();
            std::string& stored = AttributeOwner::From<Owner>(holder).*member;
            if (stored == text)
                return;
            stored = text;
            if constexpr (AttributeOwner::kIsDownCast<Owner>)
                AttributeOwner::RepaintIfComponent(holder);
        };
        return Add(attributeName, std::move(definition));
    }

    // ----- accessors -----

    template <class GetOwner, class SetOwner, class SetResult>
    AttributeTable& AddAccessors(std::string_view attributeName, bool (GetOwner::*getter)() const,
                                 SetResult (SetOwner::*setter)(bool), bool defaultValue)
    {
        return AddConvertedAccessors(attributeName, getter, setter, AttributeType::Bool, defaultValue,
                                     [](const AttributeValue& value) { return value.ToBool(); });
    }

    template <class GetOwner, class SetOwner, class SetResult>
    AttributeTable& AddAccessors(std::string_view attributeName, int (GetOwner::*getter)() const,
                                 SetResult (SetOwner::*setter)(int), int defaultValue)
    {
        return AddConvertedAccessors(attributeName, getter, setter, AttributeType::Int, defaultValue,
                                     [](const AttributeValue& value) { return value.ToInt(); });
    }

    // Default: transparent white (ARGB 0x00FFFFFF), the "no colour" value.
    template <class GetOwner, class SetOwner, class SetArgument, class SetResult>
        requires std::same_as<std::remove_cvref_t<SetArgument>, juce::Colour>
    AttributeTable& AddAccessors(std::string_view attributeName, juce::Colour (GetOwner::*getter)() const,
                                 SetResult (SetOwner::*setter)(SetArgument))
    {
        return AddConvertedAccessors(attributeName, getter, setter, AttributeType::Colour,
                                     juce::Colour(0x00FFFFFFu),
                                     [](const AttributeValue& value) { return value.ToColour(); });
    }

    // ----- functions of the holder as a juce::Component -----

    AttributeTable& AddComponentFunctions(std::string_view attributeName,
                                          std::function<bool(const juce::Component&)> getter,
                                          std::function<void(juce::Component&, bool)> setter, bool defaultValue);

    // ----- nested holders -----

    // `member` is an AttributesHolder (or a class derived from it), or a pointer or smart pointer
    // to one; `memberTable` lists the attributes to import, normally the member class's table.
    template <class Owner, class Member>
    AttributeTable& AddNested(std::string_view prefix, Member Owner::*member, const AttributeTable& memberTable)
    {
        for (const auto& [memberKey, memberDefinition] : memberTable.definitions)
        {
            const std::string& memberName = memberKey;
            AttributeDefinition definition{memberDefinition.type, memberDefinition.defaultValue};
            definition.parser = memberDefinition.parser;
            definition.readOnly = memberDefinition.readOnly;
            definition.notCopied = memberDefinition.notCopied;
            definition.isImage = memberDefinition.isImage;
            // The member's own table is asked at call time, so its actual class answers.
            definition.getter = [member, memberName](const AttributesHolder& holder) {
                const AttributesHolder& nested =
                    AttributeOwner::Nested(AttributeOwner::From<Owner>(holder).*member, memberName);
                return nested.GetAttributeSchema().GetAttributeDefinition(memberName).getter(nested);
            };
            definition.setter = [member, memberName](AttributesHolder& holder, const AttributeValue& value) {
                AttributesHolder& nested =
                    AttributeOwner::Nested(AttributeOwner::From<Owner>(holder).*member, memberName);
                nested.GetAttributeSchema().GetAttributeDefinition(memberName).setter(nested, value);
            };
            std::string nestedName;
            nestedName.reserve(prefix.size() + memberName.size());
            nestedName.append(prefix).append(memberName);
            Add(nestedName, std::move(definition));
        }
        return *this;
    }

    // ----- fixed values -----

    // Read-only and never copied; its setter does nothing. A StringRef value must refer to text
    // that lives as long as the program (a class's static type name).
    AttributeTable& AddAttribute(std::string_view attributeName, AttributeValue value);

    // ----- images -----

    // An image path kept in the owner's image map under the attribute's name: the getter returns
    // Owner::GetImagePath(name) (empty when none), the setter calls Owner::SetImage(name, text, true)
    // (or SetImage(name, text) when the owner has no flag) with the value's text, string kinds only.
    template <class Owner>
    AttributeTable& AddStringAttribute(std::string_view attributeName)
    {
        AttributeDefinition definition{AttributeType::String, AttributeValue(std::string())};
        definition.isImage = true;
        definition.getter = [key = std::string(attributeName)](const AttributesHolder& holder) {
            return AttributeValue(std::string(AttributeOwner::From<Owner>(holder).GetImagePath(key)));
        };
        definition.setter = [key = std::string(attributeName)](AttributesHolder& holder, const AttributeValue& value) {
            const std::string& path = value.ToText();
            Owner& owner = AttributeOwner::From<Owner>(holder);
            if constexpr (requires { owner.SetImage(key, path, true); })
                owner.SetImage(key, path, true);
            else
                owner.SetImage(key, path);
        };
        return Add(attributeName, std::move(definition));
    }

private:
    template <class Owner, class T, class Convert>
    AttributeTable& AddConvertedMember(std::string_view attributeName, T Owner::*member, AttributeType type,
                                       AttributeValue defaultValue, Convert convert)
    {
        AttributeDefinition definition{type, std::move(defaultValue)};
        definition.getter = [member](const AttributesHolder& holder) {
            return AttributeValue(AttributeOwner::From<Owner>(holder).*member);
        };
        definition.setter = [member, convert](AttributesHolder& holder, const AttributeValue& value) {
            // Converted before anything changes: a value that does not fit leaves the member alone.
            const T converted = convert(value);
            T& stored = AttributeOwner::From<Owner>(holder).*member;
            if (stored == converted)
                return;
            stored = converted;
            // A mixin's member belongs to no known component: stored without repainting.
            if constexpr (AttributeOwner::kIsDownCast<Owner>)
                AttributeOwner::RepaintIfComponent(holder);
        };
        return Add(attributeName, std::move(definition));
    }

    template <class GetOwner, class SetOwner, class GetResult, class SetArgument, class SetResult, class Convert>
    AttributeTable& AddConvertedAccessors(std::string_view attributeName, GetResult (GetOwner::*getter)() const,
                                          SetResult (SetOwner::*setter)(SetArgument), AttributeType type,
                                          AttributeValue defaultValue, Convert convert)
    {
        AttributeDefinition definition{type, std::move(defaultValue)};
        definition.getter = [getter](const AttributesHolder& holder) {
            return AttributeValue((AttributeOwner::From<GetOwner>(holder).*getter)());
        };
        // Called on every write, equal value or not: the owner's function decides what changes.
        definition.setter = [setter, convert](AttributesHolder& holder, const AttributeValue& value) {
            const auto converted = convert(value);
            (AttributeOwner::From<SetOwner>(holder).*setter)(converted);
        };
        return Add(attributeName, std::move(definition));
    }
};

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
