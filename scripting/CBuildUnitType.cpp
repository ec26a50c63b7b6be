/*
 * Stores a build type's registration data and splits its file-types text into a list. Beyond the
 * strings it holds a counted reference on the settings tree and its own copy of the targets, both
 * given up in the destructor.
 */
#include "scripting/CBuildUnitType.h"

#include "scriptobjects/data/CXPropertyTree.h"

#include "app/shared/SharedUtilities.h"

CBuildUnitType::CBuildUnitType(const CString& name, const CString& fileTypesText, const CString& text3,
                               const CString& text4, const CString& advanceHandler, const CString& scriptsFolder,
                               const CString& packageType, const CString& description, const CString& page,
                               CXPropertyTree* settings, DWORD flags, const CString& version, const VARIANT& targets)
    : m_name(name),
      m_fileTypesText(fileTypesText),
      m_text3(text3),
      m_text4(text4),
      m_advanceHandler(advanceHandler),
      m_scriptsFolder(scriptsFolder),
      m_packageType(packageType),
      m_description(description),
      m_page(page),
      m_settings(settings),
      m_flags(flags),
      m_version(version)
{
    ParseListToStrings(m_fileTypes, fileTypesText);
    if (m_settings) m_settings->ExternalAddRef();
    // VariantCopy clears its destination first, so the member must be a valid empty variant before
    // the copy.
    VariantInit(&m_targets);
    VariantCopy(&m_targets, &targets);
}

CBuildUnitType::~CBuildUnitType()
{
    if (m_settings) m_settings->ExternalRelease();
    VariantClear(&m_targets);
}
