/* A plain libmodbus TCP server: the common peer of the transaction-rate
 * benchmark, so our master and libmodbus's client meet the same server.
 *
 *   bench_mbserver [PORT]                  TCP on 127.0.0.1, default 0 (a free port)
 *   bench_mbserver --rtu DEVICE [BAUD]     RTU, unit 1, 8N1, default 115200 Bd
 *
 * Prints "bench_mbserver: TCP 127.0.0.1:NNNNN" once it listens, then serves
 * every connection until it is killed. 2048 holding and input
 * registers from address 0 cover the addresses the benchmark uses (688 and
 * 1792), so the same requests run against it and against dur207-sim. */
#include <modbus/modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

static int ServeRtu(const char *ADevice, int ABaud, modbus_mapping_t *AMap)
{
    modbus_t *ctx = modbus_new_rtu(ADevice, ABaud, 'N', 8, 1);
    if (ctx == NULL || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
        fprintf(stderr, "bench_mbserver: cannot open %s\n", ADevice);
        return 1;
    }
    printf("bench_mbserver: RTU %s %d Bd\n", ADevice, ABaud);
    fflush(stdout);
    uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    for (;;) {
        const int rc = modbus_receive(ctx, query);
        if (rc > 0) modbus_reply(ctx, query, rc, AMap);
    }
}

int main(int argc, char **argv)
{
    modbus_mapping_t *map = modbus_mapping_new(0, 0, 2048, 2048);
    if (map == NULL) {
        fprintf(stderr, "bench_mbserver: cannot allocate the registers\n");
        return 1;
    }
    for (int i = 0; i < 2048; ++i) {
        map->tab_registers[i] = (uint16_t)(i * 7);
        map->tab_input_registers[i] = (uint16_t)(i * 11);
    }
    if (argc > 2 && strcmp(argv[1], "--rtu") == 0) return ServeRtu(argv[2], argc > 3 ? atoi(argv[3]) : 115200, map);

    const int port = argc > 1 ? atoi(argv[1]) : 0;
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
    if (ctx == NULL) {
        fprintf(stderr, "bench_mbserver: cannot allocate the context\n");
        return 1;
    }
    const int listener = modbus_tcp_listen(ctx, 1);
    if (listener < 0) {
        perror("bench_mbserver: listen");
        return 1;
    }
    struct sockaddr_in addr;
    socklen_t len = sizeof addr;
    getsockname(listener, (struct sockaddr *)&addr, &len);
    printf("bench_mbserver: TCP 127.0.0.1:%u\n", (unsigned)ntohs(addr.sin_port));
    fflush(stdout);

    /* Several connections at once (our master and libmodbus's client stay
     * connected side by side), served in turn from one thread. */
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    fd_set all;
    FD_ZERO(&all);
    FD_SET(listener, &all);
    int top = listener;
    for (;;) {
        fd_set ready = all;
        if (select(top + 1, &ready, NULL, NULL, NULL) < 0) continue;
        for (int fd = 0; fd <= top; ++fd) {
            if (!FD_ISSET(fd, &ready)) continue;
            if (fd == listener) {
                const int s = accept(listener, NULL, NULL);
                if (s < 0) continue;
                const int one = 1;
                setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                FD_SET(s, &all);
                if (s > top) top = s;
                continue;
            }
            modbus_set_socket(ctx, fd);
            const int rc = modbus_receive(ctx, query);
            if (rc > 0) {
                modbus_reply(ctx, query, rc, map);
            } else if (rc < 0) {
                close(fd);
                FD_CLR(fd, &all);
            }
        }
    }
}
