// The description a property row shows: its text, its keypath, and where an
// inheriting value comes from at each level.
#include "projects/PropertyRows.h"

#include "controls/CPropTreeItem.h"
#include "scriptobjects/data/CXProperty.h"

#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds one property per case and compares the whole text. Only a tool's property names the
// inherit keypath it was given; solution and build properties name their own keypath, even though
// the same inherit text is passed in. The last sentence is dropped when the inherit text is empty
// or ON_INHERIT is not set.
TEST(PropertyRowsTest, DescriptionNamesWhereAnInheritedValueComesFrom)
{
    CoInitialize(nullptr);
    const struct {
        int owner;
        DWORD options;
        const char16_t* inherit;
        const char16_t* shown;
    } cases[] = {
        {CXProperty::kTool, CXProperty::ON_INHERIT, u"java\\build\\sourceDirectory",
         u"Where. Keypath: java\\build\\destinationDirectory. Value inherited from: java\\build\\sourceDirectory"},
        {CXProperty::kSolution, CXProperty::ON_INHERIT, u"java\\build\\sourceDirectory",
         u"Where. Keypath: java\\build\\destinationDirectory. Value inherited from: java\\build\\destinationDirectory"},
        {CXProperty::kBuild, CXProperty::ON_INHERIT, u"java\\build\\sourceDirectory",
         u"Where. Keypath: java\\build\\destinationDirectory. Value inherited from: java\\build\\destinationDirectory"},
        // Nothing to inherit from, or not inheriting: the keypath alone.
        {CXProperty::kTool, CXProperty::ON_INHERIT, u"", u"Where. Keypath: java\\build\\destinationDirectory"},
        {CXProperty::kTool, 0, u"java\\build\\sourceDirectory",
         u"Where. Keypath: java\\build\\destinationDirectory"},
    };
    for (const auto& c : cases) {
        VARIANT value;
        // Left empty, since the text depends only on the keypath, the inherit text, the owner and
        // the options.
        VariantInit(&value);
        auto* property = new CXProperty(u"java\\build\\destinationDirectory", value, u"", c.inherit, c.owner,
                                        c.options, u"");
        CPropTreeItem row;
        row.SetDescription(u"Where.");
        row.SetScriptObject(property->GetIDispatch(FALSE)); // the row takes the reference
        EXPECT_EQ(std::u16string(RowDescription(&row).GetString()), c.shown) << c.owner << " " << c.options;
        // Gives back the reference from new, which the row took over above; an ExternalRelease on
        // the property as well would be one too many.
        row.ReleaseScriptObject();
    }
    // A null row is allowed and gives an empty text.
    EXPECT_EQ(std::u16string(RowDescription(nullptr).GetString()), u"");
    CoUninitialize();
}

} // namespace
