/*
 * Describes the scripting interface as a table that ties each name and number to a method of
 * IQELAxCtrl, and publishes it as kControlType.
 */
#include "prj/QELAx/type_library.h"

#include <array>

namespace qel::control {
namespace {

using com::Getter;
using com::Method;
using com::Setter;

// The number is the member's DISPID, by which a client may call without the name, so existing ones
// must not be changed or reused. A property's getter and setter share one: 8 both reads and sets
// Volume. No member has 12.
constexpr std::array kMembers{
    Method<&IQELAxCtrl::AboutBox>(1, "AboutBox", "Display program information, version and copyright"),
    Method<&IQELAxCtrl::SignIn>(2, "SignIn", "User sign in"),
    Method<&IQELAxCtrl::SignOut>(3, "SignOut", "User sign out"),
    Method<&IQELAxCtrl::Play>(4, "Play", "Set a URL for playing"),
    Method<&IQELAxCtrl::Stop>(5, "Stop", "Stop playing"),
    Method<&IQELAxCtrl::Refresh>(6, "Refresh", "Refresh playing video screen"),
    Getter<&IQELAxCtrl::get_Mute>(7, "Mute", "Get audio mute status"),
    Setter<&IQELAxCtrl::put_Mute>(7, "Mute", "Set audio mute status"),
    Getter<&IQELAxCtrl::get_Volume>(8, "Volume", "Get audio volume level"),
    Setter<&IQELAxCtrl::put_Volume>(8, "Volume", "Set audio volume level"),
    Getter<&IQELAxCtrl::get_ShowStatus>(9, "ShowStatus", "Show/Hide status information"),
    Setter<&IQELAxCtrl::put_ShowStatus>(9, "ShowStatus", "Show/Hide status information"),
    Getter<&IQELAxCtrl::get_StreamPort>(10, "StreamPort", "Get port for streaming"),
    Setter<&IQELAxCtrl::put_StreamPort>(10, "StreamPort", "Set port for streaming"),
    Getter<&IQELAxCtrl::get_FullScreen>(11, "FullScreen", "Get FullScreen Attribute"),
    Setter<&IQELAxCtrl::put_FullScreen>(11, "FullScreen", "Set FullScreen Attribute"),
    Getter<&IQELAxCtrl::get_IsStreaming>(13, "IsStreaming", "Get status of streaming"),
    Method<&IQELAxCtrl::PlayWithKey>(14, "PlayWithKey", "Set a Key for playing"),
    Method<&IQELAxCtrl::PlayWithNum>(15, "PlayWithNum", "Set a Num for playing"),
    Getter<&IQELAxCtrl::get_BuildVerNum>(16, "BuildVerNum", "Get the build version number"),
};

}  // namespace

// DllRegisterServer() finds the module's path from this object's address, so it must stay defined
// inside the module. Its name also becomes the default value of the Interface key.
const com::TypeInfo kControlType{"IQELAxCtrl", "IQELAxCtrl Interface", kMembers};

}  // namespace qel::control
