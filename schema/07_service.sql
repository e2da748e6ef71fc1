-- Service tables and procedures: structure version, connection records, calculation settings,
-- object locks, and the hierarchy walk used by the trees.

-- Structure version of the database (one row).
CREATE TABLE "Version" (
  "Release" INTEGER NOT NULL,
  "Build"   INTEGER NOT NULL
);

-- One row per connection: who connected from where, and when the connection began and ended.
CREATE TABLE "UsersInfo" (
  "Ident"            "TIntegerIdent" NOT NULL,
  "ComputerName"     VARCHAR(20),
  "UserName"         VARCHAR(50),
  "ConnectedTime"    TIMESTAMP,
  "DisconnectedTime" TIMESTAMP,
  CONSTRAINT "PK_UsersInfo" PRIMARY KEY ("Ident")
);

-- Calculation settings: per nominal voltage (keys 1 to 6, "Param" = the voltage), numbered
-- parameters (keys 100 to 116, "Param" = 0), colours (key 200, "Param" = colour index) and load
-- ranges (key 201, "Param" = left bound). Colours are stored divided by 1000.
-- The check below is the rule of earlier releases; clients replace it by "CHK_InitParams_Param"
-- when it rejects a value they need to store (colours, wider company identifiers, lower load
-- factors).
CREATE TABLE "InitParams" (
  "Key"   INTEGER NOT NULL,
  "Param" DOUBLE PRECISION NOT NULL,
  "Value" DOUBLE PRECISION,
  CONSTRAINT "PK_InitParams" PRIMARY KEY ("Key", "Param"),
  CONSTRAINT "CHK_InitParams_Values" CHECK (
       -- smCosFi
       ("Key" = 1 AND "Value" BETWEEN 0 AND 1)
       -- smUcp, smUdop
    OR ("Key" IN (2, 3) AND "Value" BETWEEN "Param" * 0.8 AND "Param" * 1.2)
       -- smKzap
    OR ("Key" = 4 AND "Value" * 7 >= 1 AND "Value" <= 1)
       -- smAOEnergoGUID
    OR ("Key" = 100 AND "Value" BETWEEN 0 AND 32767)
       -- smVNCalc, smNNCalc, smStLoads, smMetrolog
    OR ("Key" IN (108, 109, 110, 111) AND "Value" IN (0, 1))
       -- smRegionIdent
    OR ("Key" = 101 AND "Value" BETWEEN 1 AND 7)
       -- smKdp
    OR ("Key" = 102 AND "Value" BETWEEN 1 AND 3)
       -- smUseTemperature, smKuntp, smDotDisableLine, smShowPhases
    OR ("Key" IN (103, 105, 112, 113) AND "Value" IN (0, 1))
       -- smTemperature
    OR ("Key" = 104 AND "Value" BETWEEN -70 AND 70)
       -- smSaveDetailed, smSaveDetailedHH
    OR ("Key" IN (106, 107) AND "Value" BETWEEN 0 AND 2)
  )
);

-- Objects locked for editing by a user.
CREATE TABLE "Locks" (
  GUID            "TIntegerIdent" NOT NULL,
  "UserID"        INTEGER,
  "LockDateTime"  TIMESTAMP,
  CONSTRAINT "PK_Locks" PRIMARY KEY (GUID)
);

SET TERM ^ ;

CREATE TRIGGER "UsersInfo_BI" FOR "UsersInfo" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("UsersInfoIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("UsersInfoIdent", 0)) THEN
    moved = GEN_ID("UsersInfoIdent", NEW."Ident" - GEN_ID("UsersInfoIdent", 0));
END^

-- Records a new connection and returns the record's "Ident" (the client writes the disconnection
-- time into it when it disconnects). A connection time not given is the server's current time; a
-- new record normally has no disconnection time.
CREATE PROCEDURE "InsertUsersInfo" (
  "ComputerName"     VARCHAR(20),
  "UserName"         VARCHAR(50),
  "ConnectedTime"    TIMESTAMP,
  "DisconnectedTime" TIMESTAMP)
RETURNS ("Ident" INTEGER)
AS
BEGIN
  INSERT INTO "UsersInfo" ("ComputerName", "UserName", "ConnectedTime", "DisconnectedTime")
  VALUES (:"ComputerName", :"UserName", COALESCE(:"ConnectedTime", CURRENT_TIMESTAMP), :"DisconnectedTime")
  RETURNING "Ident" INTO :"Ident";
END^

-- Direct children of an object: the hierarchy levels below a company, networks enterprise,
-- district, centre or section; a feeder's nodes (its head node, which carries the feeder's own
-- GUID, excluded) and lines; the 0.38 kV lines and directly attached consumers of a substation
-- node; a 0.38 kV line's nodes (head excluded) and segments.
CREATE PROCEDURE "ChildGUIDs" ("ObjectGUID" INTEGER)
RETURNS (GUID INTEGER)
AS
BEGIN
  FOR SELECT g.GUID FROM "GUID" g WHERE g."OwnerGUID" = :"ObjectGUID" INTO :GUID DO
    SUSPEND;
  FOR SELECT n.GUID FROM "Nodes" n WHERE n."OwnerGUID" = :"ObjectGUID" AND n.GUID <> :"ObjectGUID"
      INTO :GUID DO
    SUSPEND;
  FOR SELECT l.GUID FROM "Lines" l WHERE l."OwnerGUID" = :"ObjectGUID" INTO :GUID DO
    SUSPEND;
  FOR SELECT f.GUID FROM "LVFiders" f WHERE f."OwnerGUID" = :"ObjectGUID" INTO :GUID DO
    SUSPEND;
  FOR SELECT c.GUID FROM "LVConsumersA" c WHERE c."OwnerGUID" = :"ObjectGUID" INTO :GUID DO
    SUSPEND;
  FOR SELECT n.GUID FROM "LVNodes" n WHERE n."OwnerGUID" = :"ObjectGUID" AND n.GUID <> :"ObjectGUID"
      INTO :GUID DO
    SUSPEND;
  FOR SELECT l.GUID FROM "LVLines" l WHERE l."OwnerGUID" = :"ObjectGUID" INTO :GUID DO
    SUSPEND;
END^

-- Everything below an object, depth first: the objects at depth "FromDepth" to "ToDepth" below it.
-- Its direct children are at depth 1, so a company's feeders are at depth 5 and their nodes at
-- depth 6. With "WithSelf" not 0 and "FromDepth" 0 the object itself comes first, at depth 0.
-- Rows come as soon as they are found, so EXISTS (SELECT * FROM "ChildrenGUIDs"(x, 0, 6, 0)) tells
-- cheaply whether x has anything below it. (Declared first and completed by ALTER, since it calls
-- itself.)
CREATE PROCEDURE "ChildrenGUIDs" (
  "ObjectGUID" INTEGER,
  "FromDepth"  INTEGER,
  "ToDepth"    INTEGER,
  "WithSelf"   INTEGER)
RETURNS (GUID INTEGER, "OwnerGUID" INTEGER, "Depth" INTEGER)
AS
BEGIN
  EXIT;
END^

ALTER PROCEDURE "ChildrenGUIDs" (
  "ObjectGUID" INTEGER,
  "FromDepth"  INTEGER,
  "ToDepth"    INTEGER,
  "WithSelf"   INTEGER)
RETURNS (GUID INTEGER, "OwnerGUID" INTEGER, "Depth" INTEGER)
AS
DECLARE VARIABLE child INTEGER;
DECLARE VARIABLE below INTEGER;
BEGIN
  "FromDepth" = COALESCE("FromDepth", 0);
  "ToDepth" = COALESCE("ToDepth", 0);
  IF (COALESCE("WithSelf", 0) <> 0 AND "FromDepth" <= 0) THEN
  BEGIN
    GUID = "ObjectGUID";
    "OwnerGUID" = (SELECT g."OwnerGUID" FROM "GUID" g WHERE g.GUID = :"ObjectGUID");
    "Depth" = 0;
    SUSPEND;
  END
  IF ("ToDepth" < 1) THEN
    EXIT;
  FOR SELECT c.GUID FROM "ChildGUIDs"(:"ObjectGUID") c INTO :child DO
  BEGIN
    IF ("FromDepth" <= 1) THEN
    BEGIN
      GUID = child;
      "OwnerGUID" = "ObjectGUID";
      "Depth" = 1;
      SUSPEND;
    END
    IF ("ToDepth" > 1) THEN
      FOR SELECT d.GUID, d."OwnerGUID", d."Depth"
          FROM "ChildrenGUIDs"(:child, :"FromDepth" - 1, :"ToDepth" - 1, 0) d
          INTO :GUID, :"OwnerGUID", :below DO
      BEGIN
        "Depth" = below + 1;
        SUSPEND;
      END
  END
END^

SET TERM ; ^
