#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the Grafana dashboard against the series lumaretd exports.

Every query may name only lumaretd's metrics, with only the labels each one
carries, and must follow the dashboard's line selection; panels take their
data source from the dashboard's variable so an import works on any
Grafana. Prints each fault and exits 1 when there is any.
Usage: check-dashboard.py DASHBOARD.json
"""
import json
import re
import sys

# Metric name -> the labels its series carry.
METRICS = {
    "dsl_up": {"line"},
    "dsl_uptime_seconds": {"line"},
    "dsl_info": {"line", "dslam_type"},
    "dsl_line_info": {"line", "mode"},
    "dsl_signal_to_noise_margin_db": {"line", "direction"},
    "dsl_line_attenuation_db": {"line", "direction"},
    "dsl_aggregated_transmit_power_db": {"line", "direction"},
    "dsl_datarate": {"line", "direction"},
    "dsl_max_datarate": {"line", "direction"},
    "dsl_errors_total": {"line", "err", "loc"},
    "dsl_error_seconds_total": {"line", "err", "loc"},
    "lumaret_crc_per_minute": {"line", "direction"},
    "lumaret_fec_per_minute": {"line", "direction"},
    "lumaret_bitswaps_per_minute": {"line", "direction"},
    "lumaret_resyncs_total": {"line"},
    "lumaret_samples_total": {"line"},
    "lumaret_sample_failures_total": {"line", "code"},
    "lumaret_sample_duration_seconds": {"line"},
    "lumaret_last_success_timestamp_seconds": {"line"},
    "lumaret_recording": {"line"},
}
# The values an exact matcher may name, where the set is closed.
VALUES = {"direction": {"down", "up"}, "loc": {"near", "far"}}
ERR_VALUES = {"dsl_errors_total": {"crc", "hec", "fec"},
              "dsl_error_seconds_total": {"es", "ses", "uas"}}
FUNCTIONS = {"sum", "avg", "min", "max", "count", "increase", "rate", "irate", "delta",
             "idelta", "changes", "resets", "time", "round", "abs", "clamp_min", "clamp_max",
             "avg_over_time", "min_over_time", "max_over_time", "last_over_time", "vector"}
LABEL_LISTS = {"by", "without", "on", "ignoring", "group_left", "group_right"}
KEYWORDS = {"and", "or", "unless", "bool", "offset"}
LINE_FILTER = ("line", "=~", "$line")

TOKEN = re.compile(r"""
    (?P<space>\s+)
  | (?P<var>\$\{?\w+\}?)
  | (?P<string>"(?:[^"\\]|\\.)*")
  | (?P<range>\[[^\]]*\])
  | (?P<number>\d+(?:\.\d+)?(?:[eE][+-]?\d+)?[smhdwy]*)
  | (?P<ident>[A-Za-z_:][A-Za-z0-9_:]*)
  | (?P<brace>\{[^}]*\})
  | (?P<other>.)
""", re.VERBOSE)
MATCHER = re.compile(r'\s*([A-Za-z_][A-Za-z0-9_]*)\s*(=~|!~|!=|=)\s*"((?:[^"\\]|\\.)*)"\s*(?:,|$)')


def parse_matchers(body):
    """The matchers inside {...} as (label, op, value), or None if malformed."""
    found, pos = [], 0
    while pos < len(body):
        m = MATCHER.match(body, pos)
        if not m:
            return None if body[pos:].strip() else found
        found.append(m.groups())
        pos = m.end()
    return found


def check_expr(expr, where):
    """Faults of one PromQL expression, and the labels its series may carry."""
    faults, labels = [], set()
    tokens = [(m.lastgroup, m.group()) for m in TOKEN.finditer(expr) if m.lastgroup != "space"]
    i = 0
    while i < len(tokens):
        kind, text = tokens[i]
        nxt = tokens[i + 1] if i + 1 < len(tokens) else (None, "")
        if kind == "brace":
            faults.append(f"{where}: a selector without a metric name: {text}")
        elif kind == "ident" and text in LABEL_LISTS:
            if nxt[1] == "(":
                j = i + 2
                while j < len(tokens) and tokens[j][1] != ")":
                    if tokens[j][0] == "ident":
                        labels.add(tokens[j][1])
                    j += 1
                i = j
        elif kind == "ident" and text in FUNCTIONS and (nxt[1] == "(" or nxt[1] in ("by", "without")):
            pass
        elif kind == "ident" and nxt[1] == "(":
            if text not in FUNCTIONS:
                faults.append(f"{where}: unknown function {text}()")
        elif kind == "ident" and text in KEYWORDS:
            pass
        elif kind == "ident":
            if text not in METRICS:
                faults.append(f"{where}: {text} is not a metric lumaretd exports")
            else:
                labels |= METRICS[text]
                matchers = []
                if nxt[0] == "brace":
                    matchers = parse_matchers(nxt[1][1:-1])
                    i += 1
                    if matchers is None:
                        faults.append(f"{where}: cannot read the matchers of {text}{nxt[1]}")
                        matchers = []
                for label, op, value in matchers:
                    if label not in METRICS.get(text, set()):
                        faults.append(f"{where}: {text} has no label {label}")
                    allowed = ERR_VALUES.get(text) if label == "err" else VALUES.get(label)
                    if op == "=" and allowed and value not in allowed:
                        faults.append(f"{where}: {label}=\"{value}\" never occurs")
                if LINE_FILTER not in matchers:
                    faults.append(f'{where}: {text} does not follow the line selection (line=~"$line")')
        i += 1
    return faults, labels


def main(path):
    with open(path, encoding="utf-8") as f:
        try:
            dash = json.load(f)
        except json.JSONDecodeError as e:
            return [f"{path}: not valid JSON: {e}"]
    faults = []
    if not isinstance(dash.get("schemaVersion"), int) or dash["schemaVersion"] < 36:
        faults.append("schemaVersion is missing or older than Grafana 9")
    variables = {v.get("name"): v for v in dash.get("templating", {}).get("list", [])}
    ds = variables.get("datasource")
    if not ds or ds.get("type") != "datasource" or ds.get("query") != "prometheus":
        faults.append("no Prometheus data source variable named datasource")
    line = variables.get("line")
    if not line:
        faults.append("no line variable")
    else:
        query = line.get("query")
        query = query.get("query") if isinstance(query, dict) else query
        if re.sub(r"\s", "", query or "") != "label_values(dsl_up,line)":
            faults.append(f"the line variable is not label_values(dsl_up, line): {query}")
        if (line.get("datasource") or {}).get("uid") != "${datasource}":
            faults.append("the line variable's data source is not the dashboard's variable")
        if not (line.get("multi") and line.get("includeAll")):
            faults.append("the line variable must be multi-select and include All")

    def panels(items):
        for p in items:
            yield p
            yield from panels(p.get("panels", []))

    all_panels = list(panels(dash.get("panels", [])))
    if not any(p.get("targets") for p in all_panels):
        faults.append("no panel has a query")
    ids = [p.get("id") for p in all_panels]
    if len(ids) != len(set(ids)):
        faults.append("panel ids repeat")
    for p in all_panels:
        title = p.get("title", f"panel {p.get('id')}")
        for t in p.get("targets", []):
            where = f"{title} {t.get('refId', '?')}"
            for source in (p.get("datasource"), t.get("datasource")):
                if source is not None and source.get("uid") != "${datasource}":
                    faults.append(f"{where}: data source {source} is not the dashboard's variable")
            expr = t.get("expr", "")
            if not expr.strip():
                faults.append(f"{where}: empty query")
                continue
            f, labels = check_expr(expr, where)
            faults += f
            for used in re.findall(r"\{\{\s*(\w+)\s*\}\}", t.get("legendFormat", "")):
                if used not in labels:
                    faults.append(f"{where}: the legend names {used}, which its series do not carry")
    return faults


if __name__ == "__main__":
    problems = main(sys.argv[1])
    for p in problems:
        print("FAIL:", p, file=sys.stderr)
    if not problems:
        print("dashboard OK")
    sys.exit(1 if problems else 0)
