# The wrendal-server image: the web host, game servers and ping service (choose with --role).
#   docker build -t wrendal-server .
#   docker run -p 8480:8480 -v /etc/wrendal:/etc/wrendal:ro wrendal-server --config /etc/wrendal/web.json --bind 0.0.0.0
# scripts/image builds on a base of its own made from the package mirror (no registry)
ARG BASE=debian:bookworm
FROM ${BASE} AS build
# Only what the server is built from: a server-only configuration (WRENDAL_CLIENT=OFF, no tests)
# needs none of the client's packages.
RUN apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
      build-essential cmake pkg-config \
      libasio-dev libcpp-httplib-dev libwebsocketpp-dev nlohmann-json3-dev \
    && rm -rf /var/lib/apt/lists/*
# The assets' folder is compiled into the program, so the source lives where the image keeps it.
WORKDIR /opt/wrendal
# (.dockerignore keeps build folders and the repository out)
COPY . .
RUN cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DWRENDAL_CLIENT=OFF -DWRENDAL_TESTS=OFF -DWRENDAL_BENCH=OFF \
    && cmake --build build --target wrendal-server -j"$(nproc)" \
    && strip build/wrendal-server
# The packages of the libraries the program links, for the run-time image: the list follows
# whatever the build links, with no second list to keep in step.
RUN for lib in $(objdump -p build/wrendal-server | awk '/NEEDED/ {print $2}'); do \
      path="$(ldd build/wrendal-server | awk -v l="$lib" '$1 == l {print $3}')"; \
      dpkg -S "$path" 2>/dev/null || dpkg -S "/usr$path"; \
    done | cut -d: -f1 | sort -u > runtime-packages \
    && cat runtime-packages

FROM ${BASE}
COPY --from=build /opt/wrendal/runtime-packages /tmp/runtime-packages
COPY --from=build /opt/wrendal/build/wrendal-server /usr/local/bin/wrendal-server
# A fixed uid and gid, so that a mounted config (it holds the token) can be made readable by this
# user alone: chown root:10001, chmod 0640. The program may bind the ping service's port 81 as
# that user, with no root and no sysctl.
RUN apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
      $(cat /tmp/runtime-packages) libcap2-bin \
    && setcap cap_net_bind_service=+ep /usr/local/bin/wrendal-server \
    && apt-get purge -y libcap2-bin && apt-get autoremove -y \
    && rm -rf /var/lib/apt/lists/* /tmp/runtime-packages \
    && groupadd --system --gid 10001 wrendal \
    && useradd --system --uid 10001 --gid 10001 --no-create-home --shell /usr/sbin/nologin wrendal \
    && install -d -o root -g wrendal -m 0750 /etc/wrendal
COPY --from=build /opt/wrendal/assets/names /opt/wrendal/assets/names
COPY --from=build /opt/wrendal/assets/server /opt/wrendal/assets/server
USER wrendal
# web host, ping service, game servers
EXPOSE 8480 81 8500-8599
# docker stop sends SIGTERM: the game servers sign off and drain (--drain-seconds, default 30:
# give docker stop -t 45), then it exits 0
STOPSIGNAL SIGTERM
ENTRYPOINT ["/usr/local/bin/wrendal-server"]
CMD ["--config", "/etc/wrendal/server.json"]
