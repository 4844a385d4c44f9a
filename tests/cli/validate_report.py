#!/usr/bin/env python3
"""Checks tonalis-cli reports against the report's JSON Schema.

    validate_report.py SCHEMA REPORT...

Prints each report that breaks the schema with where and why, and exits with 1 when any does.
"""
import json
import sys

import jsonschema


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    failed = False
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8") as f:
            report = json.load(f)
        for error in validator.iter_errors(report):
            failed = True
            where = "/".join(str(p) for p in error.absolute_path)
            print(f"{path}: /{where}: {error.message}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
