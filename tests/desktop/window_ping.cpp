// How long a window keeps its events waiting: pings it the way window managers do, one
// ping every 20 ms, and on SIGINT or SIGTERM prints the longest time in ms a ping waited
// for its answer (one still unanswered counts until then). Only the program's event
// loop answers a ping, so this is the longest time it was held.
//   window_ping WINDOW_ID
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>

static volatile sig_atomic_t stopped = 0;

static void stop(int signal_number)
{
    (void)signal_number;
    stopped = 1;
}

static int64_t now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

static xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: window_ping WINDOW_ID\n");
        return 2;
    }
    const xcb_window_t window = (xcb_window_t)strtoul(argv[1], NULL, 0);
    xcb_connection_t* connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection)) {
        fprintf(stderr, "window_ping: no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(connection, "_NET_WM_PING");
    // Answers go to the root window.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);

    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = stop;
    sigaction(SIGINT, &action, NULL);
    sigaction(SIGTERM, &action, NULL);

    uint32_t sent = 0;
    int64_t sent_at = 0;
    int waiting = 0;
    int64_t longest = 0;
    while (!stopped && !xcb_connection_has_error(connection)) {
        const int64_t now = now_ms();
        if (!waiting && now - sent_at >= 20) {
            xcb_client_message_event_t message;
            memset(&message, 0, sizeof message);
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = window;
            message.type = protocols;
            message.data.data32[0] = ping;
            message.data.data32[1] = ++sent;
            message.data.data32[2] = window;
            xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, (const char*)&message);
            xcb_flush(connection);
            sent_at = now;
            waiting = 1;
        }
        if (waiting && now - sent_at > longest)
            longest = now - sent_at;
        xcb_generic_event_t* event;
        while ((event = xcb_poll_for_event(connection))) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const xcb_client_message_event_t* answer = (const xcb_client_message_event_t*)event;
                if (answer->data.data32[0] == ping && answer->data.data32[1] == sent &&
                    answer->data.data32[2] == window && waiting) {
                    waiting = 0;
                    if (now_ms() - sent_at > longest)
                        longest = now_ms() - sent_at;
                }
            }
            free(event);
        }
        struct pollfd descriptor = {xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&descriptor, 1, 5);
    }
    if (waiting && now_ms() - sent_at > longest)
        longest = now_ms() - sent_at;
    printf("%lld\n", (long long)longest);
    xcb_disconnect(connection);
    return 0;
}
