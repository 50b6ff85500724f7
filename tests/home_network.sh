#!/usr/bin/env bash
# Internet play through a home router, on a simulated network made of network namespaces:
#   home     the player, 192.168.77.2/24, default route through the router
#   router   LAN 192.168.77.1/24, WAN 198.18.0.1/24 (100.64.0.1/24 for a router behind the
#            provider's NAT), forwarding, nftables masquerade, miniupnpd (UPnP and NAT-PMP)
#   internet the friend, 198.18.0.2/24 (100.64.0.2/24), with no route into the home network,
#            and a STUN responder that lets miniupnpd see its WAN address as public
# pentalink-bot hosts in the home and joins from the internet. Needs root; skipped otherwise.
# Every namespace and process goes in every outcome.
# Usage: home_network.sh PENTALINK_BOT STUN_RESPONDER
set -u

export PATH="$PATH:/usr/sbin:/sbin"
bot=$1
stun=$2
skip() { echo "skipped: $1"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "making network namespaces needs root"
for c in ip nft miniupnpd; do
  command -v "$c" >/dev/null || skip "$c is not installed (scripts/setup.sh installs it)"
done

tag=$$
home=plh-$tag router=plr-$tag net=pli-$tag
lan=hl$tag lanr=rl$tag wan=rw$tag wani=iw$tag
work=$(mktemp -d)
pids=()
daemon=() # miniupnpd and the STUN responder of the router now running

cleanup() {
  for p in "${pids[@]}" "${daemon[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  for n in "$home" "$router" "$net"; do ip netns del "$n" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() { echo "FAIL: $*"; for f in "$work"/*.log; do echo "--- ${f##*/}"; cat "$f"; done; exit 1; }
now() { echo $(( $(date +%s%N) / 1000000 )); }
# Milliseconds since $1 (from now).
since() { echo $(( $(now) - $1 )); }
# Waits up to $3 seconds for a line matching $2 in file $1.
await() {
  local end=$(( $(date +%s) + $3 ))
  until grep -q -- "$2" "$1" 2>/dev/null; do
    [ "$(date +%s)" -le "$end" ] || return 1
    sleep 0.05
  done
}
# Whether the router forwards TCP port $1 from its WAN side.
mapped() { ip netns exec "$router" nft list chain inet plk upnp_prerouting | grep -q "dport $1 "; }
# Waits up to $2 seconds for the mapping of port $1 to be gone.
unmapped() {
  local end=$(( $(date +%s) + $2 ))
  while mapped "$1"; do
    [ "$(date +%s)" -le "$end" ] || return 1
    sleep 0.05
  done
}

network() {
  ip netns add "$home" && ip netns add "$router" && ip netns add "$net" || return 1
  for n in "$home" "$router" "$net"; do ip -n "$n" link set lo up || return 1; done
  ip link add "$lan" netns "$home" type veth peer name "$lanr" netns "$router" &&
  ip link add "$wan" netns "$router" type veth peer name "$wani" netns "$net" &&
  ip -n "$home" addr add 192.168.77.2/24 dev "$lan" && ip -n "$home" link set "$lan" up &&
  ip -n "$router" addr add 192.168.77.1/24 dev "$lanr" && ip -n "$router" link set "$lanr" up &&
  ip -n "$router" link set "$wan" up && ip -n "$net" link set "$wani" up &&
  ip -n "$home" route add default via 192.168.77.1 &&
  ip netns exec "$router" sysctl -qw net.ipv4.ip_forward=1 || return 1
  # miniupnpd adds its rules to chains it is given, in a table it is given.
  ip netns exec "$router" nft -f - <<EOF
table inet plk {
  chain forward {
    type filter hook forward priority 0; policy drop;
    ct state established,related accept
    iifname "$lanr" oifname "$wan" accept
    jump upnp_forward
  }
  chain upnp_forward {
  }
  chain prerouting {
    type nat hook prerouting priority -100; policy accept;
    jump upnp_prerouting
  }
  chain postrouting {
    type nat hook postrouting priority 100; policy accept;
    jump upnp_postrouting
    oifname "$wan" masquerade
  }
  chain upnp_prerouting {
  }
  chain upnp_postrouting {
  }
}
EOF
}

# The router as the case wants it: upnp (UPnP and NAT-PMP), natpmp (NAT-PMP alone), off (no
# daemon) or private (UPnP and NAT-PMP, WAN address in the provider's shared range).
router() {
  for p in "${daemon[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  daemon=()
  local prefix=198.18.0
  [ "$1" = private ] && prefix=100.64.0
  external=$prefix.1
  ip -n "$router" addr flush dev "$wan" && ip -n "$net" addr flush dev "$wani" &&
  ip -n "$router" addr add "$external/24" dev "$wan" && ip -n "$net" addr add "$prefix.2/24" dev "$wani" || return 1
  [ "$1" = off ] && return 0
  ip netns exec "$net" "$stun" "$prefix.2" >"$work/stun.log" 2>&1 &
  daemon+=($!)
  cat >"$work/miniupnpd.conf" <<EOF
ext_ifname=$wan
listening_ip=$lanr
http_port=0
enable_upnp=$([ "$1" = natpmp ] && echo no || echo yes)
enable_natpmp=yes
secure_mode=yes
ext_perform_stun=yes
ext_stun_host=$prefix.2
ext_stun_port=3478
lease_file=$work/leases
upnp_table_name=plk
upnp_nat_table_name=plk
upnp_forward_chain=upnp_forward
upnp_nat_chain=upnp_prerouting
upnp_nat_postrouting_chain=upnp_postrouting
uuid=3d3cec3a-8cf0-11e0-98ee-001a6bd2d07b
allow 1024-65535 192.168.77.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
EOF
  ip netns exec "$router" miniupnpd -d -f "$work/miniupnpd.conf" -P "$work/miniupnpd.pid" >"$work/miniupnpd.log" 2>&1 &
  daemon+=($!)
  await "$work/miniupnpd.log" "Listening for NAT-PMP" 10
}

# Hosts a game in the home on port $1, with the options that follow; output in host.log.
host() {
  local port=$1
  shift
  : >"$work/host.log"
  ip netns exec "$home" "$bot" --host --address 192.168.77.2 --port "$port" --level 1 --name Player "$@" \
    >"$work/host.log" 2>&1 &
  hostPid=$!
  pids+=("$hostPid")
  hostStart=$(now)
  await "$work/host.log" "Game started at address 192.168.77.2, port $port" 5 || fail "hosting did not start"
}
# A friend on the internet joins port $1 of address $2 and plays $3 matches; output in friend.log.
friend() {
  ip netns exec "$net" timeout 60 "$bot" --join "$2" --port "$1" --level 1 --name Friend --games "$3" \
    >"$work/friend.log" 2>&1
}
# The friend has joined through the router, and a move has gone each way.
played() {
  grep -q "Connected to game $external:$1" "$work/friend.log" &&
  grep -q "^\*\*\* Friend has joined your game\.$" "$work/host.log" &&
  grep -q "^move " "$work/host.log" && grep -q "^peer " "$work/host.log" &&
  grep -q "^move " "$work/friend.log" && grep -q "^peer " "$work/friend.log"
}
reachable() { echo "*** Friends on the internet can join at $external, port $1."; }
# Ends the host with signal $1 and waits for it.
endHost() {
  kill "-$1" "$hostPid"
  wait "$hostPid" 2>/dev/null
}

case_refused_before_hosting() {
  ip netns exec "$net" timeout 5 bash -c "exec 3<>/dev/tcp/$external/2002" 2>/dev/null && fail "the router let the friend in"
  return 0
}

case_joins_through_upnp() {
  host 2002
  await "$work/host.log" "$(reachable 2002)" 10 || fail "no line saying where friends can join"
  mapped 2002 || fail "the router does not forward port 2002"
  # Two matches: the host is still there, past the greeting, while the mapping is checked.
  friend 2002 "$external" 2 &
  local f=$!
  await "$work/host.log" "Friend has joined your game" 15 || fail "the friend did not join"
  unmapped 2002 5 || fail "the mapping is still there after the friend greeted"
  kill -0 "$hostPid" 2>/dev/null || fail "the host ended before the check"
  wait "$f" || fail "the friend's game failed"
  played 2002 || fail "no move each way"
}

case_stop_by_sigint() {
  host 2003
  await "$work/host.log" "$(reachable 2003)" 10 && mapped 2003 || fail "no mapping"
  endHost INT
  unmapped 2003 0 || fail "the mapping outlived the host's SIGINT"
}

case_stop_by_sigterm() {
  host 2004
  await "$work/host.log" "$(reachable 2004)" 10 && mapped 2004 || fail "no mapping"
  endHost TERM
  unmapped 2004 0 || fail "the mapping outlived the host's SIGTERM"
}

# A stop while the router is still being searched for cuts the search short: no line, no mapping.
case_stop_during_search() {
  host 2010
  local stopped
  stopped=$(now)
  endHost TERM
  echo "  the host ended $(since "$stopped") ms after SIGTERM"
  [ "$(since "$stopped")" -lt 2500 ] || fail "the search held the host up"
  grep -q "^\*\*\*" "$work/host.log" && fail "a line after the stop"
  sleep 1
  mapped 2010 && fail "a mapping made after the stop"
  return 0
}

case_silent_connection_dropped() {
  host 2005 --greeting-limit 1500
  await "$work/host.log" "$(reachable 2005)" 10 || fail "no mapping"
  ip netns exec "$net" timeout 30 bash -c "exec 3<>/dev/tcp/$external/2005 && cat <&3 >/dev/null && echo closed" \
    >"$work/silent.log" 2>&1 &
  pids+=($!)
  await "$work/host.log" "A client has connected (198.18.0.2)" 5 || fail "the silent connection did not arrive"
  await "$work/silent.log" closed 10 || fail "the silent connection was not closed"
  [ "$(grep -c "Game started at address" "$work/host.log")" -eq 2 ] || fail "the host did not listen again"
  mapped 2005 || fail "the mapping went with the silent connection"
  friend 2005 "$external" 1 || fail "the friend's game failed"
  played 2005 || fail "no move each way after the silent connection"
  unmapped 2005 0 || fail "the mapping is still there after the friend greeted"
}

case_natpmp_alone() {
  host 2006
  await "$work/host.log" "$(reachable 2006)" 10 || fail "no line saying where friends can join"
  mapped 2006 || fail "the router does not forward port 2006"
  friend 2006 "$external" 1 || fail "the friend's game failed"
  played 2006 || fail "no move each way"
  unmapped 2006 0 || fail "the mapping is still there after the friend greeted"
  host 2007
  await "$work/host.log" "$(reachable 2007)" 10 && mapped 2007 || fail "no mapping"
  endHost TERM
  unmapped 2007 0 || fail "the mapping outlived the host's SIGTERM"
}

case_no_router_daemon() {
  host 2008
  local line="*** No router opened the port: friends outside this network can join only if you forward TCP port 2008 to this computer (192.168.77.2)."
  await "$work/host.log" "$line" 10 || fail "no line saying that no router opened the port"
  local took
  took=$(since "$hostStart")
  echo "  the line came $took ms after hosting started"
  [ "$took" -lt 4000 ] || fail "the line took $took ms"
  # Hosting works as before: a player in the home network joins.
  ip netns exec "$home" timeout 60 "$bot" --join 192.168.77.2 --port 2008 --level 1 --name Friend --games 1 \
    >"$work/friend.log" 2>&1 || fail "the game in the home network failed"
  grep -q "^peer " "$work/host.log" || fail "no move in the home network"
}

case_private_router_address() {
  host 2009
  await "$work/host.log" "^\*\*\* The router's own address 100\.64\.0\.1 is private" 10 || fail "no warning"
  mapped 2009 && fail "a mapping that no friend can use"
  endHost TERM
}

network || fail "could not make the namespaces"
cases=(
  "refused_before_hosting upnp"
  "joins_through_upnp upnp"
  "stop_by_sigint upnp"
  "stop_by_sigterm upnp"
  "stop_during_search upnp"
  "silent_connection_dropped upnp"
  "natpmp_alone natpmp"
  "no_router_daemon off"
  "private_router_address private"
)
for c in "${cases[@]}"; do
  set -- $c
  router "$2" || fail "could not start the router ($2)"
  start=$(now)
  "case_$1"
  echo "ok   $1 (router: $2) $(since "$start") ms"
done
