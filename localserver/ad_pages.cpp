#include "localserver/ad_pages.h"

#include <fmt/core.h>

#include <array>

#include "platform/os/text.h"

namespace qel::localserver {
namespace {

constexpr std::string_view kFlashType = "application/x-shockwave-flash";

constexpr auto kContentTypes = std::to_array<std::pair<std::string_view, std::string_view>>({
    {"gif", "image/gif"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"bmp", "image/bmp"},
    {"swf", kFlashType},
});

constexpr std::string_view kVideoPage = R"(<HTML>
<HEAD><TITLE>QELPlayerAds</TITLE></HEAD>
<BODY leftmargin=0 topmargin=0 rightmargin=0 bottommargin=0>
<OBJECT classid="clsid:6BF52A52-394A-11d3-B153-00C04F79FAA6" width="100%" height="100%">
<param NAME="AutoStart" VALUE="-1">
<param NAME="Balance" VALUE="0">
<param name="enabled" value="-1">
<param NAME="EnableContextMenu" VALUE="0">
<param NAME="url" value="{}">
<param NAME="PlayCount" VALUE="1">
<param name="rate" value="1">
<param name="currentPosition" value="0">
<param name="currentMarker" value="0">
<param name="defaultFrame" value="">
<param name="invokeURLs" value="0">
<param name="baseURL" value="">
<param name="stretchToFit" value="1">
<param name="uiMode" value="None">
<param name="windowlessVideo" value="-1">
<param name="fullScreen" value="0">
<param name="enableErrorDialogs" value="-1">
<param NAME="ShowPositionControls" VALUE="0">
<param NAME="ShowStatusBar" VALUE="0">
<param NAME="ShowTracker" VALUE="0">
</OBJECT>
</BODY>
</HTML>)";

constexpr std::string_view kFlashPage = R"(<HTML>
<HEAD><TITLE>QELPlayerAds</TITLE></HEAD>
<BODY bgcolor="#0" leftmargin=0 topmargin=0 rightmargin=0 bottommargin=0>
<OBJECT classid="clsid:D27CDB6E-AE6D-11cf-96B8-444553540000" )"
                                        R"(
codebase="{}#version=7,0,19,0"
width="100%" height="100%" VIEWASTEXT>
<PARAM name="wmode" value="transparent">
<PARAM name="movie" value="{}">
<PARAM name="quality" value="high">
</OBJECT>
</BODY>
</HTML>)";

// The image is as large as the window allows without changing its shape.
constexpr std::string_view kImagePage = R"html(<HTML>
<HEAD>
<META NAME="GENERATOR" Content="Microsoft Visual Studio 6.0">
<TITLE></TITLE>
<SCRIPT LANGUAGE=javascript>
<!--
var srcw = 0;
var srch = 0;
function onImageLoad() {{
  var image = document.getElementById("adimg");
  srcw = image.naturalWidth;
  srch = image.naturalHeight;
  onSizeChange();
}}
function onSizeChange() {{
  var image = document.getElementById("adimg");
  var w = document.body.clientWidth;
  var h = document.body.clientHeight;
  if (srch > 0 && h > 0) {{
    var ratio = srcw / srch;
    var wider = w / h > ratio;
    image.width = wider ? h * ratio : w;
    image.height = wider ? h : w / ratio;
  }}
}}
//-->
</SCRIPT>
</HEAD>
<BODY scroll=no bgColor=0 LANGUAGE=javascript onresize="return onSizeChange()" onload="return onImageLoad()"
leftmargin=0 topmargin=0 rightmargin=0 bottommargin=0>
<table name=adtab id=adtab  width=100% height=100%>
<tr><td align=center>
<img name="adimg" id="adimg" src="{}" align=middle valign=absmiddle></td></tr>
</table>
</BODY>
</HTML>)html";

std::string WithCarriageReturns(std::string_view lines) {
    std::string text;
    for (const char c : lines) {
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

}  // namespace

bool IsHtmlAd(std::string_view extension) {
    return EqualsNoCase(extension.substr(0, kHtmlExtensionStart.size()), kHtmlExtensionStart);
}

std::string_view ContentTypeOfAd(std::string_view extension) {
    for (const auto& [known, contentType] : kContentTypes) {
        if (EqualsNoCase(extension, known)) return contentType;
    }
    return kAsfType;
}

std::string BuildAdPage(std::string_view extension, std::string_view link, std::string_view flashCodebase) {
    const std::string_view contentType = ContentTypeOfAd(extension);
    if (contentType == kAsfType) return WithCarriageReturns(fmt::format(kVideoPage, link));
    if (contentType == kFlashType) return WithCarriageReturns(fmt::format(kFlashPage, flashCodebase, link));
    return WithCarriageReturns(fmt::format(kImagePage, link));
}

}  // namespace qel::localserver
