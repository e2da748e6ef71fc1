-- Domains and generators of the loss-calculation database.
--
-- Every network object (hierarchy level, feeder, node, line, 0.38 kV line, its nodes and segments)
-- takes its GUID from the one generator "GUIDIdent", so a GUID is unique across all these tables.
-- Reference books share "ReferenceIdent"; the other generators serve one table each.

-- Integer identifier; the temporary table "tmpGUIDs" that the client creates at login uses it too.
CREATE DOMAIN "TIntegerIdent" AS INTEGER;

CREATE GENERATOR "GUIDIdent";
CREATE GENERATOR "OwnersIdent";
CREATE GENERATOR "ReferenceIdent";
CREATE GENERATOR "ProvodTypesIdent";
CREATE GENERATOR "SwitchGNIdent";
CREATE GENERATOR "SamplesDateIdent";
CREATE GENERATOR "MVResultsIdent";
CREATE GENERATOR "LVResultsIdent";
CREATE GENERATOR "UsersInfoIdent";
