// The link indicators of a window whose processor is on the network: at
// every DPI band both are shown, the network's picture and its link up,
// while the connection text, which reports the USB link, stays red.
#include <doctest/doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/kestradlg.h"
#include "connected_window.h"
#include "link/tcp_client.h"
#include "res/bitmap_ids.h"
#include "res/resource.h"
#include "res/string_ids.h"
#include "app_fixture.h"
#include "view/layout.h"
#include "window_pixels.h"

using kestra::test::ConnectedWindow;
using kestra::test::Do;
using kestra::test::UiScript;
using kestra::test::WaitFor;
using kestra::test::WrongLinkIndicators;
namespace res = kestra::res;

TEST_CASE("a processor on TCP: both link indicators show the network, its link up, at every DPI band")
{
    for (int dpi : {96, 120, 144, 168, 192}) {
        CAPTURE(dpi);
        ConnectedWindow w(dpi);
        const size_t band = static_cast<size_t>(kestra::DpiBand(dpi));
        const int network = res::LINK_TYPE_TCP_BITMAPS[band];
        const int linkUp = res::TCP_STATE_BITMAPS[kestra::TCP_STATE_CONNECTED];
        std::vector<std::string> wrong;
        std::string connection;
        std::vector<UiScript::Step> steps = w.UntilReadBack();
        // The status tick shows the link up within 300 ms of its coming up.
        steps.push_back(WaitFor([&] { return WrongLinkIndicators(w.hwnd, network, linkUp).empty(); }, 3000));
        steps.push_back(Do([&] {
            wrong = WrongLinkIndicators(w.hwnd, network, linkUp);
            connection = kestra::test::ItemText(w.hwnd, IDC_CONNECTION_TEXT);
            if (dpi == 96 || dpi == 192)
                kestra::test::CaptureClientAsPainted(w.hwnd).SavePng("link_indicators_tcp_" + std::to_string(dpi) + ".png");
            ::PostMessageW(w.hwnd, WM_CLOSE, 0, 0);
        }));
        UiScript script(&w.hwnd, steps, 30000);
        w.dlg->DoModal();
        REQUIRE_MESSAGE(!script.TimedOut(), "stopped at step " << script.StepReached());
        CHECK_MESSAGE(wrong.empty(), wrong.size() << " wrong, first: " << (wrong.empty() ? "" : wrong.front()));
        CHECK(connection == kestra::test::StringIn(IDS_DISCONNECTED, 1033));
    }
}
