# dozewarden_add_msi(<target> VERSION <major.minor.build> OUTPUT <file.msi>
#                    [GUARD <exe target>] [SERVICE <exe target>])
#
# A target of the default build that packs dozewarden.exe (GUARD, default dozewarden), the
# service (SERVICE, default dozewarden_service), the icon, the custom action, LICENSE and
# the administrative template (policy/, with every language folder there) into an MSI of
# the given version, signed when a certificate is given (installer/sign.sh). Every
# version shares the one UpgradeCode, that of the 1.0.0 builds too, so each replaces the
# one before. The ProductCode is derived from the UpgradeCode and the
# version: rebuilding a version gives the same product, a new version a new one, as a
# major upgrade requires. The target's properties MSI_FILE, UPGRADE_CODE and
# PRODUCT_CODE hold the package's path and its two codes.
function(dozewarden_add_msi target)
    cmake_parse_arguments(PARSE_ARGV 1 msi "" "VERSION;OUTPUT;GUARD;SERVICE" "")
    if(NOT msi_GUARD)
        set(msi_GUARD dozewarden)
    endif()
    if(NOT msi_SERVICE)
        set(msi_SERVICE dozewarden_service)
    endif()
    set(upgrade_code 22CB2476-81B6-454B-9480-D3BEE4AD7DAB)
    set(sources ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    string(UUID product_code NAMESPACE ${upgrade_code}
           NAME "Dozewarden ${msi_VERSION}" TYPE SHA1 UPPER)
    set(policy_fragment ${msi_OUTPUT}.policy.wxs)
    dozewarden_policy_fragment(${policy_fragment} ${upgrade_code} policy_files)
    add_custom_command(
        OUTPUT ${msi_OUTPUT}
        COMMAND bash ${sources}/build-msi.sh ${sources}/dozewarden.wxs
                $<TARGET_FILE:${msi_GUARD}> $<TARGET_FILE:${msi_SERVICE}>
                $<TARGET_FILE:dozewarden_custom_actions>
                $<TARGET_PROPERTY:dozewarden_icon,ICON_FILE>
                ${msi_VERSION} ${product_code} ${upgrade_code} ${msi_OUTPUT}
                ${policy_fragment} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../policy
                ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../LICENSE
                ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../docs/installing.md
        DEPENDS ${msi_GUARD} ${msi_SERVICE} dozewarden_custom_actions dozewarden_icon
                $<TARGET_PROPERTY:dozewarden_icon,ICON_FILE>
                ${sources}/dozewarden.wxs ${sources}/build-msi.sh ${sources}/sign.sh
                ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../LICENSE
                ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../docs/installing.md
                ${policy_fragment} ${policy_files}
        COMMENT "Building ${msi_OUTPUT}"
        VERBATIM
    )
    add_custom_target(${target} ALL DEPENDS ${msi_OUTPUT})
    set_target_properties(${target} PROPERTIES
        MSI_FILE ${msi_OUTPUT} UPGRADE_CODE ${upgrade_code} PRODUCT_CODE ${product_code})
endfunction()

# The template's files as WiX source: PolicyDefinitions under INSTALLFOLDER, with the ADMX
# and each language folder of policy/ that holds the ADML, one component per file in the
# component group PolicyTemplate; build-msi.sh stages them as policy/... beside the
# other files, since wixl takes no absolute source paths. A language folder added to policy/ is found again when
# CMake configures (CONFIGURE_DEPENDS). Each component's GUID is derived from the upgrade
# code and the file's place, so it stays the same from version to version, as Windows
# Installer's component rules require. The list of source files goes into files_var.
function(dozewarden_policy_fragment output upgrade_code files_var)
    set(policy ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../policy)
    cmake_path(NORMAL_PATH policy)
    file(GLOB adml_files CONFIGURE_DEPENDS ${policy}/*/dozewarden.adml)
    list(SORT adml_files)
    set(files ${policy}/dozewarden.admx)
    string(UUID guid NAMESPACE ${upgrade_code} NAME "PolicyDefinitions/dozewarden.admx"
           TYPE SHA1 UPPER)
    set(directories "")
    set(refs "      <ComponentRef Id=\"PolicyAdmx\"/>\n")
    set(text "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<!-- Made by installer/Msi.cmake from the files in policy/. -->
<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">
  <Fragment>
    <DirectoryRef Id=\"INSTALLFOLDER\">
      <Directory Id=\"PolicyDefinitions\" Name=\"PolicyDefinitions\">
        <Component Id=\"PolicyAdmx\" Guid=\"${guid}\" Win64=\"yes\">
          <File Id=\"PolicyAdmx\" Name=\"dozewarden.admx\" Source=\"policy/dozewarden.admx\" KeyPath=\"yes\"/>
        </Component>
")
    foreach(adml IN LISTS adml_files)
        cmake_path(GET adml PARENT_PATH folder)
        cmake_path(GET folder FILENAME language)
        string(MAKE_C_IDENTIFIER "${language}" id)
        string(UUID guid NAMESPACE ${upgrade_code}
               NAME "PolicyDefinitions/${language}/dozewarden.adml" TYPE SHA1 UPPER)
        string(APPEND text "        <Directory Id=\"PolicyLanguage_${id}\" Name=\"${language}\">
          <Component Id=\"PolicyAdml_${id}\" Guid=\"${guid}\" Win64=\"yes\">
            <File Id=\"PolicyAdml_${id}\" Name=\"dozewarden.adml\" Source=\"policy/${language}/dozewarden.adml\" KeyPath=\"yes\"/>
          </Component>
        </Directory>
")
        string(APPEND refs "      <ComponentRef Id=\"PolicyAdml_${id}\"/>\n")
        list(APPEND files ${adml})
    endforeach()
    string(APPEND text "      </Directory>
    </DirectoryRef>
    <ComponentGroup Id=\"PolicyTemplate\">
${refs}    </ComponentGroup>
  </Fragment>
</Wix>
")
    file(CONFIGURE OUTPUT ${output} CONTENT "${text}" @ONLY)
    set(${files_var} ${files} PARENT_SCOPE)
endfunction()
