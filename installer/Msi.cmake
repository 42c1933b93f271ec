# dozewarden_add_msi(<target> VERSION <major.minor.patch> OUTPUT <file.msi>)
#
# A target of the default build that packs dozewarden.exe, the service, the icon and the
# custom action into an MSI of the given version. Every version shares the one UpgradeCode, so each replaces
# the one before. The ProductCode is derived from the UpgradeCode and the
# version: rebuilding a version gives the same product, a new version a new one, as a
# major upgrade requires. The target's properties MSI_FILE and UPGRADE_CODE hold the
# package's path and its UpgradeCode.
function(dozewarden_add_msi target)
    cmake_parse_arguments(PARSE_ARGV 1 msi "" "VERSION;OUTPUT" "")
    set(upgrade_code 22CB2476-81B6-454B-9480-D3BEE4AD7DAB)
    set(sources ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    string(UUID product_code NAMESPACE ${upgrade_code}
           NAME "Dozewarden ${msi_VERSION}" TYPE SHA1 UPPER)
    add_custom_command(
        OUTPUT ${msi_OUTPUT}
        COMMAND bash ${sources}/build-msi.sh ${sources}/dozewarden.wxs
                $<TARGET_FILE:dozewarden> $<TARGET_FILE:dozewarden_service>
                $<TARGET_FILE:dozewarden_custom_actions>
                $<TARGET_PROPERTY:dozewarden_icon,ICON_FILE>
                ${msi_VERSION} ${product_code} ${upgrade_code} ${msi_OUTPUT}
        DEPENDS dozewarden dozewarden_service dozewarden_custom_actions dozewarden_icon
                $<TARGET_PROPERTY:dozewarden_icon,ICON_FILE>
                ${sources}/dozewarden.wxs ${sources}/build-msi.sh
        COMMENT "Building ${msi_OUTPUT}"
        VERBATIM
    )
    add_custom_target(${target} ALL DEPENDS ${msi_OUTPUT})
    set_target_properties(${target} PROPERTIES
        MSI_FILE ${msi_OUTPUT} UPGRADE_CODE ${upgrade_code})
endfunction()
